#pragma once

#include "app/workers/DeliveryChecker.h"

#include <QString>

// What the window tells the operator once Check delivery is over: how many of the last run's
// messages were delivered, read, still at one tick or not found; why it ended early; the warning
// when the signs say WhatsApp may be restricting the account; and where the report with the
// states is.
QString deliveryCheckText(const DeliveryCheckResult &result);
