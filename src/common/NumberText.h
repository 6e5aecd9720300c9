#pragma once

#include <QString>
#include <QtGlobal>

// Decimal text with the digits grouped in threes by ASCII commas, whatever the locale.
QString groupDigits(qint64 value);
