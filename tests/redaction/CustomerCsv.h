// SPDX-License-Identifier: GPL-3.0-or-later
// A CSV export of customer rows written by the test itself: a header row, then
// one row a customer with her number, name, e-mail address, mobile number and
// city, the address as customerEmail() (LongOfficeDocuments.h) spells it.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

#include "tests/redaction/LongOfficeDocuments.h"

namespace velquin::testing {

inline QByteArray customerCsv(int rows) {
  QByteArray csv = "id,name,email,phone,city\r\n";
  csv.reserve(static_cast<qsizetype>(rows) * 72);
  for (int customer = 1; customer <= rows; ++customer) {
    const QByteArray number = QByteArray::number(customer);
    csv += number + ",Customer " + number + "," + QByteArray::fromStdString(customerEmail(customer)) + ",+39 347 " +
           QByteArray::number(100 + customer / 10000) + " " + QByteArray::number(customer % 10000).rightJustified(4, '0') +
           ",Milano\r\n";
  }
  return csv;
}

}  // namespace velquin::testing
