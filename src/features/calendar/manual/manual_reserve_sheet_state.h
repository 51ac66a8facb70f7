#pragma once

// The manual reservation sheet without its widgets: the chosen services, the client, the note
// and every rule by which they change and by which the sheet's result is built. The sheet's
// views hand the owner's actions in and show what it holds; the texts of the fields live here
// as plain strings.

#include "features/calendar/manual/clients_repo.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"
#include "shared/booking/manual_reserve_draft.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

using booking::ClientPick;
using booking::ManualReserveDraft;
using booking::ServicePick;
using booking::ServiceQuestionAnswerPick;
using booking::ServiceQuestionPick;
using booking::ServiceSegmentPick;

// The named values of the sheet's opener, with their defaults.
struct ManualReserveSheetOptions {
    bool dualEmployeeEnabled = false;
    QList<ServicePick> initialSelectedServices;
    bool noGuestEnabled = false;
    bool servicesOnly = false;
    std::optional<QString> title;  // none: "Ručna rezervacija" ("Manual reservation")
};

// The sheet's fixed configuration.
struct ManualReserveSheetConfig {
    base::BusinessPath business;  // "business_<citySlug>/<businessId>"
    bool segmentedServicesEnabled = false;
    ManualReserveSheetOptions options;
    // The locale tag the catalog's localised texts are chosen by.
    QString localeTag;
    bool english = false;  // the English localisation
    bool serbian = false;  // either Serbian localisation ("Gost" for the guest mode)
};

namespace detail {

// What a tap on a service tile leads to.
struct ServiceTapOutcome {
    enum class Kind { Refused, OpenQuestionnaire, Toggled };
    Kind kind = Kind::Toggled;
    QString snackText;        // Refused
    ServicePick workingPick;  // OpenQuestionnaire: the pick the answers apply to
    QMap<QString, QStringList> answersSoFar;
};

class ManualReserveSheetState : public platform::ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int kSnackMs = 4000;
    enum ClientMode { ExistingClient = 0, NewClient = 1, Guest = 2 };

    explicit ManualReserveSheetState(ManualReserveSheetConfig config, QObject *parent = nullptr);

    const ManualReserveSheetConfig &config() const { return m_config; }
    QString title() const;
    QString subtitle() const;

    // --- services
    QList<ServicePick> parseServices(const QVariantMap &data) const;
    static QList<ServiceSegmentPick> parseSegments(const QVariant &value);
    static QList<ServiceQuestionPick> parseQuestions(const QVariant &value, const QString &tag);
    static QList<ServiceQuestionAnswerPick> parseQuestionAnswers(const QVariant &value, const QString &tag);
    static QString localizedText(const QString &tag, const QVariant &localized, const QString &fallback);

    // The selection refreshed from `catalog` when some chosen service's price, number of
    // questions or equipment differs from it; none when nothing is to change. The sheet applies
    // it with applySyncedSelection on the next turn of the event loop while it is shown.
    std::optional<QList<ServicePick>> syncSelectedServicesWithCatalog(const QList<ServicePick> &catalog) const;
    void applySyncedSelection(const QList<ServicePick> &selection);

    ServiceTapOutcome handleServiceTap(const ServicePick &pick);
    // The questionnaire of `outcome` answered: the service's entry becomes its working pick with
    // the answers applied.
    void applyQuestionnaireAnswers(const ServicePick &workingPick, const QMap<QString, QStringList> &answers);
    void removeSelectedService(const QString &id);
    void toggleServiceAffectsDuration(const QString &id, bool value);
    // The minutes from the duration dialog for `pick` (services-only mode).
    void applyEditedDuration(const ServicePick &pick, int minutes);

    QList<ServicePick> selected() const { return m_selected; }
    QSet<QString> selectedIds() const;
    std::optional<ServicePick> selectedPick(const QString &id) const;
    int totalDuration() const;
    double totalPrice() const;

    // --- tabs and client
    int tab() const { return m_tab; }
    void setTab(int tab);
    int clientMode() const { return m_clientMode; }
    void setClientMode(int mode);
    const std::optional<ExistingClientPick> &selectedExistingClient() const { return m_selectedExistingClient; }
    void selectExistingClient(const ExistingClientPick &client);

    // The texts of the sheet's fields.
    const QString &noteText() const { return m_note; }
    const QString &clientSearchText() const { return m_clientSearch; }
    const QString &serviceSearchText() const { return m_serviceSearch; }
    const QString &newClientName() const { return m_newName; }
    const QString &newClientPhone() const { return m_newPhone; }
    const QString &newClientEmail() const { return m_newEmail; }
    bool autoEmailEnabled() const { return m_autoEmailEnabled; }
    void setNoteText(const QString &text);
    void setClientSearchText(const QString &text);
    void setServiceSearchText(const QString &text);
    void setNewClientPhone(const QString &text);
    // The name field changed: while the e-mail follows the name, the e-mail becomes the name's
    // placeholder address.
    void setNewClientName(const QString &text);
    // The e-mail field changed (by the owner): it follows the name again when emptied or set to
    // the name's placeholder, and no longer otherwise.
    void setNewClientEmail(const QString &text);

    static bool isValidEmail(const QString &text);
    bool emailValid() const { return isValidEmail(m_newEmail); }
    bool newClientValid() const;
    ClientPick buildClientPickOrGuest() const;
    bool canSave() const;
    bool shouldRequestGeneratedTimes() const;
    QString primaryLabel() const;
    // The draft when the sheet may be saved; none otherwise.
    std::optional<ManualReserveDraft> confirm() const;

private:
    void onFormChanged();
    qsizetype indexOf(const QString &id) const;

    ManualReserveSheetConfig m_config;
    QList<ServicePick> m_selected;  // in the order of choosing
    int m_tab = 0;
    int m_clientMode = ExistingClient;
    std::optional<ExistingClientPick> m_selectedExistingClient;
    QString m_note;
    QString m_clientSearch;
    QString m_serviceSearch;
    QString m_newName;
    QString m_newPhone;
    QString m_newEmail;
    bool m_autoEmailEnabled = true;
    bool m_applyingAutoEmail = false;
};

// The search rules of the two lists.
bool serviceMatchesSearch(const ServicePick &pick, const QString &query);
bool clientMatchesSearch(const ExistingClientPick &client, const QString &query);

// Labels: "25.00 KM", the " • " lines of tiles, chips and the header's pill, an answer's effects.
QString formatKm(double price);
QString summaryPillText(int durationMin, double price);
QString serviceTileLine(const ServicePick &pick);
QString selectedChipLine(const ServicePick &pick);
QStringList answerEffectLabels(const ServiceQuestionAnswerPick &answer);
QString clientRowLine(const ExistingClientPick &client);

}  // namespace detail

}  // namespace calendar
