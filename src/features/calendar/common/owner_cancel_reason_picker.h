#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace calendar {

// The reasons the owner can give for a cancellation, in the order shown; the chosen text is
// what the server stores.
QStringList ownerCancellationReasons();

// Asks why the owner cancels; the chosen reason, or none when the dialog is closed with
// "Nazad" or dismissed (the caller then does not cancel).
QCoro::Task<std::optional<QString>> showOwnerCancellationReasonPicker(QWidget *context);

}  // namespace calendar
