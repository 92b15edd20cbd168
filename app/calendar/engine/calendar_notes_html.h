#pragma once

// The notes of a calendar event as they are stored: escaped HTML text with
// "<br>" for each line feed, no wrapping element. Reading takes any HTML
// fragment: `br` becomes a line feed, other tags are dropped, entities are
// decoded and the text is trimmed.

#include <QByteArray>
#include <QString>

namespace mervanta {

QString calendarNotesToHtml(const QString& notes);
// Stored bytes to notes; malformed UTF-8 reads as U+FFFD.
QString calendarNotesFromHtml(const QByteArray& stored);

} // namespace mervanta
