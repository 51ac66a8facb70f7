// The export button on the real backend: a report run through the report function, saved as
// PDF and XLSX through a file dialog double, and every way an export can end.

#include "report_export_files.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/reports/report_details_page.h"
#include "features/reports/slots_final/export/report_export_button.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/report_seed.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

using namespace reports;
using namespace testsupport;

namespace {

// Answers the save dialog with a prepared path (none: cancelled), and keeps what it was asked.
class SaveDialog : public platform::FileDialogs {
public:
    std::optional<QString> answer;
    QString suggested, typeLabel;
    QStringList extensions;
    // Counts the calls, which lets a test show that an export never reached the dialog.
    int asked = 0;
    QCoro::Task<std::optional<QString>> openImage(QWidget *, QString) override { co_return std::nullopt; }
    QCoro::Task<QStringList> openImages(QWidget *, QString) override { co_return QStringList(); }
    // Nothing is awaited in here, so the dialog answers at once and the export continues without a
    // user.
    QCoro::Task<std::optional<QString>> saveLocation(QWidget *, QString name, QString label,
                                                     QStringList exts) override {
        ++asked;
        suggested = name;
        typeLabel = label;
        extensions = exts;
        co_return std::optional<QString>(answer);
    }
};

// The default range of keyOf is 2 to 8 March 2025, which is where the dates in the expected file
// names come from.
ReportKey keyOfButton(ReportType type) { return exporttest::SeededWeek::keyOf(type); }

// A missing file and an empty one look the same to the caller, so tests that need the difference
// use QFile::exists.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The seeded week and the folder are shared by all tests of the class, while the dialog double is
// new for each test and dropped in cleanup. Because the folder is shared, each test saves under a
// name of its own.
class TestReportExportButton : public QObject {
    Q_OBJECT
    std::unique_ptr<exporttest::SeededWeek> m_week;
    // Borrowed: init hands the ownership to FileDialogs, so the pointer is good only from init
    // until cleanup resets the instance.
    SaveDialog *m_dialog = nullptr;
    std::unique_ptr<QWidget> m_window;
    QTemporaryDir m_dir;

    QVariantMap run(ReportType type, const QStringList &sections) { return m_week->run(keyOfButton(type), sections); }
    core::AppContext &ctx() { return m_week->context().context(); }

    // The window is the button's parent and owns it. Calling this again replaces the window and
    // deletes the previous button with it.
    ReportExportButton *button(ReportType type, const QVariantMap &raw) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        auto *b =
            new ReportExportButton(ctx(), keyOfButton(type), QStringLiteral("Finansije"), QStringLiteral("Salon R"),
                                   QStringLiteral("Europe/Sarajevo"), raw, m_window.get());
        b->move(1100, 10);
        m_window->show();
        return b;
    }

    // An empty string stands for no snackbar, which is how the tests check that nothing was shown.
    QString snackText() {
        platform::Snackbar *s = platform::Snackbar::current(m_window.get());
        return s ? s->text() : QString();
    }

private slots:
    void initTestCase() {
        m_week = std::make_unique<exporttest::SeededWeek>();
        QVERIFY(m_week->signedIn());
        QVERIFY(m_dir.isValid());
    }
    void init() {
        auto dialog = std::make_unique<SaveDialog>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        m_dialog = dialog.get();
        platform::FileDialogs::setInstance(std::move(dialog));
    }
    void cleanup() {
        // The window is null after a test that did not call button, such as pictures, and the
        // snackbar has to be cleared while its window still exists.
        if (m_window) platform::Snackbar::clear(m_window.get());
        m_window.reset();
        platform::FileDialogs::setInstance(nullptr);
    }
    void cleanupTestCase() { m_week.reset(); }

    void bothFormatsSaved_data() {
        // The format travels as an int, a type QTest can store in a column without registering the
        // enum.
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << int(ReportExportFormat::pdf);
        QTest::newRow("excel") << int(ReportExportFormat::excel);
    }
    void bothFormatsSaved() {
        QFETCH(int, format);
        const bool pdf = format == int(ReportExportFormat::pdf);
        ReportExportButton *b = button(ReportType::finance, run(ReportType::finance, {"finance"}));
        const QString path = m_dir.filePath(pdf ? "finance.pdf" : "finance.xlsx");
        m_dialog->answer = path;
        // The spy is attached before the export starts so that it sees both changes, to busy and
        // back, which make the 2 checked below.
        QSignalSpy busy(b, &ReportExportButton::busyChanged);
        testsupport::await(b->exportReport(ReportExportFormat(format)), 60000);
        QCOMPARE(m_dialog->suggested, pdf ? QStringLiteral("Zentavo_finance_2025-03-02_2025-03-08.pdf")
                                          : QStringLiteral("Zentavo_finance_2025-03-02_2025-03-08.xlsx"));
        QCOMPARE(m_dialog->typeLabel, pdf ? QStringLiteral("PDF") : QStringLiteral("Excel"));
        QCOMPARE(m_dialog->extensions, QStringList{pdf ? "pdf" : "xlsx"});
        QCOMPARE(busy.size(), 2);
        QVERIFY(!b->isBusy());
        QCOMPARE(snackText(), QStringLiteral("Izvještaj je spremljen: ") + path);
        const QByteArray bytes = readAll(path);
        if (pdf) {
            // When the tool fails, poppler returns an empty string, so this check fails as well
            // instead of passing on a broken file.
            QVERIFY(exporttest::poppler("pdfinfo", {}, bytes).contains("Finansije"));
        } else {
            const auto entries = exporttest::unzipEntries(bytes);
            // The size check also guards the index in the next line. The workbook part is expected
            // third from the end, so with 6 entries it is the one at index 3.
            QVERIFY(entries.size() >= 6);
            QVERIFY(exporttest::workbookSheetNames(entries[entries.size() - 3].second).contains("Prihod po danima"));
        }
    }

    void cancelledDialog() {
        ReportExportButton *b = button(ReportType::finance, run(ReportType::finance, {"finance"}));
        m_dialog->answer = std::nullopt;
        testsupport::await(b->exportReport(ReportExportFormat::pdf), 20000);
        // Runs what is still queued first, so that a late snackbar would be there to be seen by
        // the checks below.
        QVERIFY(processQueued());
        QCOMPARE(m_dialog->asked, 1);
        QVERIFY(!b->isBusy());
        QVERIFY(snackText().isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList({"*.pdf"}).filter("cancel").isEmpty());
    }

    // A folder without write access: the failure snack, the menu back, the older file intact.
    void unwritableFolder() {
        // File permissions do not stop root, so the export would succeed and the expected failure
        // could not occur.
        if (geteuid() == 0) QSKIP("root writes into a read-only folder");
        ReportExportButton *b = button(ReportType::finance, run(ReportType::finance, {"finance"}));
        QDir(m_dir.path()).mkdir("locked");
        const QString path = m_dir.filePath("locked/old.xlsx");
        {
            // The inner scope closes the file, which puts its content on disk before the folder is
            // locked.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("older");
        }
        // Without the write bit no file can be created or replaced in the folder, while the
        // execute bit keeps it accessible. The old file itself stays writable, so the failure
        // expected here depends on the export not writing straight into it.
        QFile::setPermissions(m_dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        m_dialog->answer = path;
        testsupport::await(b->exportReport(ReportExportFormat::excel), 20000);
        // The write bit comes back before any check, because a failed QCOMPARE leaves the function
        // at once and the temporary folder could then not be emptied.
        QFile::setPermissions(m_dir.filePath("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(snackText(),
                 QStringLiteral("Izvoz nije uspio. Provjeri pristup odabranoj lokaciji i pokušaj ponovo."));
        QCOMPARE(platform::Snackbar::current(m_window.get())->durationMs(), 4000);
        QVERIFY(!b->isBusy());
        QCOMPARE(readAll(path), QByteArray("older"));
    }

    // A path whose folder does not exist fails the same way (also as root).
    void missingFolder() {
        ReportExportButton *b = button(ReportType::payroll, run(ReportType::payroll, {"payroll"}));
        m_dialog->answer = m_dir.filePath("nowhere/file.xlsx");
        // Has to be set before the export runs. QTest fails the test when the announced message
        // does not arrive, so this also checks that the failure is logged. The class [\s\S]
        // matches line breaks too, which a plain dot does not.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Report export failed: [\\s\\S]*writing the file"));
        testsupport::await(b->exportReport(ReportExportFormat::excel), 20000);
        QCOMPARE(snackText(),
                 QStringLiteral("Izvoz nije uspio. Provjeri pristup odabranoj lokaciji i pokušaj ponovo."));
        QVERIFY(!b->isBusy());
    }

    // While one export runs a second one does nothing; the menu gives way to the indicator.
    void secondExportWhileBusy() {
        ReportExportButton *b = button(ReportType::payroll, run(ReportType::payroll, {"payroll", "employees"}));
        m_dialog->answer = m_dir.filePath("busy.pdf");
        // The coroutine runs up to its first suspension before the call returns, so the button is
        // already busy in the next line. The task is kept and awaited later, which leaves room for
        // a second export in between.
        auto first = b->exportReport(ReportExportFormat::pdf);
        QVERIFY(b->isBusy());
        auto *progress = b->findChild<QWidget *>("reportExportProgress");
        auto *menu = b->findChild<QWidget *>("reportExportMenu");
        QVERIFY(progress && menu);
        QVERIFY(!progress->isHidden());
        QVERIFY(menu->isHidden() || !menu->isVisibleTo(b));
        QCOMPARE(progress->accessibleName(), QStringLiteral("Priprema izvještaja"));
        testsupport::await(b->exportReport(ReportExportFormat::excel), 5000);
        testsupport::await(std::move(first), 60000);
        // One question to the dialog, and a suggested name that still ends in .pdf, show that the
        // Excel export ended before it asked for a path.
        QCOMPARE(m_dialog->asked, 1);
        QCOMPARE(m_dialog->suggested, QStringLiteral("Zentavo_payroll_2025-03-02_2025-03-08.pdf"));
        QVERIFY(!b->isBusy());
        QVERIFY(QFile::exists(m_dir.filePath("busy.pdf")));
    }

    // The page closes while the file is built: nothing is written, nothing shown.
    void closedWhileBuilding() {
        ReportExportButton *b = button(ReportType::finance, run(ReportType::finance, {"finance"}));
        const QString path = m_dir.filePath("closed.pdf");
        m_dialog->answer = path;
        auto task = b->exportReport(ReportExportFormat::pdf);
        QVERIFY(b->isBusy());
        // The export is suspended at this point and has to finish without its button. The window
        // stays alive, so snackText can still look for a message on it.
        delete b;
        testsupport::await(std::move(task), 60000);
        QVERIFY(processQueued());
        QVERIFY(!QFile::exists(path));
        QVERIFY(snackText().isEmpty());
    }

    void menuOfTheButton() {
        ReportExportButton *b = button(ReportType::payroll, run(ReportType::payroll, {"payroll"}));
        auto *menu = findWidget<platform::PopupMenuButton>("reportExportMenu", b);
        QVERIFY(menu);
        QCOMPARE(menu->toolTip(), QStringLiteral("Izvoz izvještaja"));
        m_dialog->answer = std::nullopt;
        menu->showMenu();
        QVERIFY(waitFor([&] { return menu->openMenu() != nullptr; }));
        QStringList texts;
        for (QAction *a : menu->openMenu()->actions()) texts << a->text();
        // The order matters beyond the display, since the action is picked by index below: 1 is
        // Excel.
        QCOMPARE(texts, QStringList({"PDF (.pdf)", "Excel (.xlsx)"}));
        menu->openMenu()->actions().at(1)->trigger();
        // Triggering the action returns no task to await, so the test polls for the effects. With
        // a cancelled dialog the export is over once the question was asked and the button is
        // idle.
        QVERIFY(waitFor([&] { return m_dialog->asked == 1 && !b->isBusy(); }));
        QCOMPARE(m_dialog->suggested, QStringLiteral("Zentavo_payroll_2025-03-02_2025-03-08.xlsx"));
    }

    // The details page with its export menu open and while a file is built, in both looks; and
    // the first page of a finance and a payroll PDF.
    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        const QString look = dark ? "_dark" : "_light";
        // The store selection can still be pending after sign-in, so it is polled before the pages
        // are built.
        QVERIFY(waitFor([&] { return m_week->context().session().selectedStore().has_value(); }));
        QCOMPARE(m_week->context().session().selectedStore()->businessPath, ReportSeed::kBusiness);
        platform::Navigator nav(QStringLiteral("reports"));
        nav.resize(1280, 720);
        nav.show();
        for (const auto &[type, section] :
             {std::pair(ReportType::finance, "finance"), std::pair(ReportType::payroll, "payroll")}) {
            auto *page = new ReportDetailsPage(ctx(), keyOfButton(type), run(type, {section}));
            nav.push(page);
            auto *b = waitForWidget<ReportExportButton>("reportExportButton", page);
            QVERIFY(b);
            QVERIFY(waitFor([&] { return b->isVisible(); }));
            const QString name = QStringLiteral("report_export_") + reportTypeName(type);
            if (type == ReportType::finance) {
                auto *menu = findWidget<platform::PopupMenuButton>("reportExportMenu", b);
                menu->showMenu();
                // The picture needs the menu on screen, so waiting for the object alone would not
                // do.
                QVERIFY(waitFor([&] { return menu->openMenu() && menu->openMenu()->isVisible(); }));
                savePicture(&nav, name + "_menu" + look);
                menu->openMenu()->close();
            }
            const QString path = m_dir.filePath(name + look + ".pdf");
            m_dialog->answer = path;
            auto task = b->exportReport(ReportExportFormat::pdf);
            QVERIFY(b->isBusy());
            // Taken between the start of the export and its await, while the button shows its
            // indicator.
            if (type == ReportType::finance) savePicture(&nav, name + "_busy" + look);
            testsupport::await(std::move(task), 60000);
            QVERIFY(QFile::exists(path));
            // The page image is made in the light run only. Its name carries no look, so a dark
            // run would write to the same file.
            if (!dark) {
                QProcess render;
                // With -singlefile the tool adds no page number to the given name, only the .png
                // ending.
                render.start("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", path,
                                          QDir(outputDir()).filePath(name + "_pdf_page1")});
                QVERIFY(render.waitForFinished(60000));
                QCOMPARE(render.exitCode(), 0);
            }
            platform::Snackbar::clear(page);
            nav.maybePop();
        }
        // The theme was set through a call that names no widget, so it is put back to light for
        // whatever runs afterwards.
        core::applyAppTheme(false);
    }
};

ZD_REGISTER_TEST(TestReportExportButton)
#include "tst_report_export_button.moc"
