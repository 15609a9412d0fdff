#pragma once
// The localization package: the "localization.csv" table, text by key in the current
// language, language switch and notification, and the localized text component.
#include "platform/localization/csv_grid.h"
#include "platform/localization/localization.h"
#include "platform/localization/localized_text.h"
