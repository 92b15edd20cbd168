/*
 * Serves a long text as a list of pieces, one per row. Only the end offset of each piece is stored
 * beside the trimmed text, and data() cuts a piece out when a view asks for it. The offsets are
 * valid for that text alone, so setText and clear change both inside one model reset.
 */
#include "app/chats/chat/models/chat_full_text_model.h"

#include "app/utils/bounded_text.h"

namespace mervanta {

// With length 10, "abcdef ghijkl" has its last space in the window at 6, past the half at 5, so
// the ends are 7 and 13.
QList<qsizetype> ChatFullTextModel::pieceEnds(QStringView text, qsizetype length)
{
    QList<qsizetype> ends;
    qsizetype start = 0;
    while (start < text.size()) {
        const QStringView rest = text.sliced(start);
        qsizetype end = text.size();
        if (rest.size() > length) {
            // A line break in the window's second half, else a space there,
            // else as much as fits without splitting a character.
            const QStringView window = rest.first(length);
            const qsizetype half = length / 2;
            qsizetype at = window.lastIndexOf(QLatin1Char('\n'));
            if (at < half) {
                // A line break in the first half would make too short a piece; resetting the
                // position lets the search for a space run.
                at = -1;
                for (qsizetype i = window.size() - 1; i >= half && at < 0; --i) {
                    if (window[i].isSpace())
                        at = i;
                }
            }
            end = start + (at >= half ? at + 1 : BoundedText::prefix(rest, length).size());
        }
        ends << end;
        start = end;
    }
    return ends;
}

void ChatFullTextModel::setText(const QString& text)
{
    beginResetModel();
    m_text = QStringView(text).trimmed().toString();
    m_ends = pieceEnds(m_text);
    endResetModel();
    emit textChanged();
}

void ChatFullTextModel::clear()
{
    beginResetModel();
    m_text.clear();
    m_ends.clear();
    endResetModel();
    emit textChanged();
}

int ChatFullTextModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_ends.size());
}

QVariant ChatFullTextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ends.size() || role != PieceRole)
        return {};
    const qsizetype start = index.row() == 0 ? 0 : m_ends[index.row() - 1];
    QStringView piece = QStringView(m_text).sliced(start, m_ends[index.row()] - start);
    // The row boundary already shows this break; just one is dropped, so a blank line before the
    // cut stays visible.
    if (piece.endsWith(QLatin1Char('\n')))
        piece.chop(1);
    return piece.toString();
}

QHash<int, QByteArray> ChatFullTextModel::roleNames() const
{
    return {{PieceRole, "piece"}};
}

} // namespace mervanta

#include "moc_chat_full_text_model.cpp"
