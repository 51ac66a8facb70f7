#include "core/theme/theme_manager.h"
#include "platform/desktop/settings_store.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <stdexcept>

using namespace app;

namespace {

// A settings store whose disk is gone: every write fails.
class FailingStore : public platform::FileSettingsStore {
public:
    using FileSettingsStore::FileSettingsStore;
    void setBool(const QString &, bool) override { throw std::runtime_error("disk full"); }
};

// QCoro's waitFor never returns when the task throws; this passes the failure out instead.
QCoro::Task<> captureFailure(QCoro::Task<> task, std::exception_ptr *failure) {
    try {
        co_await task;
    } catch (...) {
        *failure = std::current_exception();
    }
}

}  // namespace

class TstCoreTheme : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::SettingsStore::useFolder(m_dir->path());
    }

    void firstStartIsDarkAndToggleIsKept() {
        ThemeManager theme;
        QVERIFY(theme.isDark());
        QSignalSpy changed(&theme, &ThemeManager::changed);
        QCoro::waitFor(theme.toggleTheme());
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(platform::SettingsStore::instance().getBool("owner_dark_mode"), std::optional<bool>(false));

        ThemeManager nextRun;
        QVERIFY(!nextRun.isDark());
        QCoro::waitFor(nextRun.setDark(true));
        ThemeManager third;
        QVERIFY(third.isDark());
    }

    void failedWriteKeepsTheValueAndReachesTheCaller() {
        platform::SettingsStore::setInstance(std::make_unique<FailingStore>(m_dir->filePath("settings.ini")));
        ThemeManager theme;
        QSignalSpy changed(&theme, &ThemeManager::changed);
        std::exception_ptr failure;
        QCoro::waitFor(captureFailure(theme.setDark(false), &failure));
        QVERIFY(failure);
        QVERIFY(!theme.isDark());
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstCoreTheme)
#include "tst_core_theme.moc"
