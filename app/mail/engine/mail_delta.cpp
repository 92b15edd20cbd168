/*
 * Implements the operation lists behind mail bodies and their changes: building, composing,
 * transforming, inverting, comparing, and reading and writing JSON. Composing, transforming,
 * inverting and comparing build their results through push, which merges neighbours and settles
 * the order of inserts and deletes, so that the same change comes out in one form. Where two lists
 * meet, a cursor on each cuts the operations into pieces of equal length. A document is changed in
 * place by composing only the touched range and splicing the outcome back in.
 */
#include "app/mail/engine/mail_delta.h"

#include <QJsonValue>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace mervanta {

namespace mail_delta_detail {

// Doubles as the length of the endless retain past the last operation, which is how a cursor tells
// that it has reached the end.
constexpr qsizetype unbounded = std::numeric_limits<qsizetype>::max();

// Walks a delta's operations, handing out pieces of at most a given length;
// past the end it hands out retains without end.
class OpCursor {
public:
    explicit OpCursor(const QList<MailDeltaOp>& ops) : m_ops(ops) {}

    bool hasNext() const { return peekLength() < unbounded; }

    qsizetype peekLength() const
    {
        if (m_index >= m_ops.size())
            return unbounded;
        return m_ops[m_index].length() - m_offset;
    }

    MailDeltaOp::Kind peekKind() const
    {
        if (m_index >= m_ops.size())
            return MailDeltaOp::Kind::retain;
        return m_ops[m_index].kind;
    }

    // A piece never spans two operations, so it can be shorter than asked: with 3 left and 5
    // asked, it gives 3 and moves to the next operation. Callers that need the full length loop
    // and subtract what they got.
    MailDeltaOp next(qsizetype length = unbounded)
    {
        if (m_index >= m_ops.size()) {
            MailDeltaOp op;
            op.kind = MailDeltaOp::Kind::retain;
            op.count = length;
            return op;
        }
        const MailDeltaOp& op = m_ops[m_index];
        const qsizetype offset = m_offset;
        const qsizetype left = op.length() - offset;
        if (length >= left) {
            length = left;
            ++m_index;
            m_offset = 0;
        } else {
            m_offset += length;
        }
        MailDeltaOp piece;
        piece.kind = op.kind;
        piece.attributes = op.attributes;
        if (op.kind != MailDeltaOp::Kind::insert) {
            piece.count = length;
        } else if (op.isEmbed()) {
            // An embed cannot be cut, so it is handed out whole.
            piece.embed = op.embed;
        } else {
            piece.text = op.text.mid(offset, length);
        }
        return piece;
    }

    // Moves on by `length` without copying what it passes.
    void skip(qsizetype length)
    {
        // Over operations of 4 and 6, a skip of 7 ends 3 into the second. What reaches past the
        // last operation has no effect.
        while (length > 0 && m_index < m_ops.size()) {
            const qsizetype left = m_ops[m_index].length() - m_offset;
            if (length < left) {
                m_offset += length;
                return;
            }
            length -= left;
            ++m_index;
            m_offset = 0;
        }
    }

    QList<MailDeltaOp> rest()
    {
        QList<MailDeltaOp> ops;
        if (m_index >= m_ops.size())
            return ops;
        // Only the current operation can be partly used up; those after it are copied whole. The
        // cursor stands at the end afterwards.
        if (m_offset > 0)
            ops.append(next(peekLength()));
        for (; m_index < m_ops.size(); ++m_index)
            ops.append(m_ops[m_index]);
        return ops;
    }

private:
    // A reference, not a copy: the list must outlive the cursor and stay unchanged while it is
    // walked.
    const QList<MailDeltaOp>& m_ops;
    qsizetype m_index = 0;
    qsizetype m_offset = 0;
};

// The units that a diff compares: UTF-16 code units, and one unit per embed
// (equal embeds share a unit).
std::vector<uint32_t> diffUnits(const QList<MailDeltaOp>& ops, QList<QJsonObject>& embeds)
{
    std::vector<uint32_t> units;
    for (const MailDeltaOp& op : ops) {
        if (op.isEmbed()) {
            // Both sides of a diff pass the same `embeds` list, so an embed found in both
            // documents gets the same id.
            qsizetype id = embeds.indexOf(op.embed);
            if (id < 0) {
                id = embeds.size();
                embeds.append(op.embed);
            }
            // Text units fit in 16 bits, so ids from 0x10000 up can never equal a character.
            units.push_back(0x10000u + uint32_t(id));
        } else {
            for (const QChar c : op.text)
                units.push_back(c.unicode());
        }
    }
    return units;
}

enum class Edit { equal, insert, remove };

struct Chunk {
    Edit edit;
    qsizetype length;
};

void appendChunk(std::vector<Chunk>& chunks, Edit edit, qsizetype length)
{
    // Dropping empty chunks here lets callers pass zero lengths freely, and merging turns the
    // single steps of the walk back into runs: three removes of 1 become one of 3.
    if (length <= 0)
        return;
    if (!chunks.empty() && chunks.back().edit == edit)
        chunks.back().length += length;
    else
        chunks.push_back({edit, length});
}

// Past this many differences the middle is replaced whole: the diff stays
// correct, only not minimal, and time and memory stay bounded.
constexpr int maxEditDistance = 2000;

// Myers' O(ND) shortest edit script over a[0..n) and b[0..m).
std::vector<Chunk> myers(const uint32_t* a, int n, const uint32_t* b, int m)
{
    std::vector<Chunk> reversed;
    const int max = n + m;
    // v[offset + k] is the furthest x reached on diagonal k = x - y. With n = 3 and m = 2, max is
    // 5 and offset 6, so the diagonals -5 to 5 lie at 1 to 11 of 12 slots.
    std::vector<int> v(size_t(2 * max + 2), 0);
    const int offset = max + 1;
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= max && d <= maxEditDistance; ++d) {
        // The row before step d, kept for the walk back: v[k] for k in -d..d.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        // Step d reaches only diagonals of its own parity. Their neighbours still hold the values
        // of step d - 1, so one array serves both steps.
        for (int k = -d; k <= d; k += 2) {
            int x;
            // Coming from k + 1 keeps x and advances y, an insert; coming from k - 1 advances x, a
            // remove. The neighbour that got further wins, a tie goes to the remove, and the
            // outermost diagonals have only one neighbour to come from.
            if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                x = v[offset + k + 1];
            else
                x = v[offset + k - 1] + 1;
            int y = x - k;
            // Equal units cost nothing, so each diagonal is followed as far as they go.
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        if (found >= 0)
            break;
    }
    std::vector<Chunk> chunks;
    if (found < 0) {
        appendChunk(chunks, Edit::remove, n);
        appendChunk(chunks, Edit::insert, m);
        return chunks;
    }
    int x = n;
    int y = m;
    // Walks back from the end to the start. Row d holds the values that step d chose from, with
    // diagonal k at index k + d, so repeating the forward choice finds the diagonal the path came
    // from. Both choices must stay the same, ties included.
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& row = trace[size_t(d)];
        auto at = [&](int k) { return row[size_t(k + d)]; };
        const int k = x - y;
        int prevK;
        if (d == 0)
            prevK = 0;
        else if (k == -d || (k != d && at(k - 1) < at(k + 1)))
            prevK = k + 1;
        else
            prevK = k - 1;
        const int prevX = d == 0 ? 0 : at(prevK);
        const int prevY = prevX - prevK;
        // The single edit moved one coordinate and the equal run moved both, so the smaller
        // distance is the run. From (2,1) to (5,3) the run is 2, which leads back to (3,1), and
        // the step left over is a remove.
        const int diagonal = std::min(x - prevX, y - prevY);
        if (diagonal > 0)
            reversed.push_back({Edit::equal, diagonal});
        x -= diagonal;
        y -= diagonal;
        if (d > 0) {
            if (x == prevX)
                reversed.push_back({Edit::insert, 1});
            else
                reversed.push_back({Edit::remove, 1});
        }
        x = prevX;
        y = prevY;
    }
    // The walk back collected the chunks from the end, so they are turned round here and merged
    // into runs.
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        appendChunk(chunks, it->edit, it->length);
    return chunks;
}

std::vector<Chunk> diffChunks(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    const size_t n = a.size();
    const size_t m = b.size();
    size_t prefix = 0;
    // Common ends are cut off first, so that the costly search sees only the middle: for "abcd"
    // and "abxd" just "c" against "x" is left.
    while (prefix < n && prefix < m && a[prefix] == b[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix must not reach into the prefix. For "aa" and "aaa" the prefix takes 2 and the
    // suffix stays 0, which leaves an insert of 1.
    while (suffix < n - prefix && suffix < m - prefix && a[n - 1 - suffix] == b[m - 1 - suffix])
        ++suffix;
    std::vector<Chunk> chunks;
    appendChunk(chunks, Edit::equal, qsizetype(prefix));
    const int middleA = int(n - prefix - suffix);
    const int middleB = int(m - prefix - suffix);
    // With one side empty there is nothing to search: the other side is removed or inserted whole.
    if (middleA == 0 || middleB == 0) {
        appendChunk(chunks, Edit::remove, middleA);
        appendChunk(chunks, Edit::insert, middleB);
    } else {
        for (const Chunk& chunk : myers(a.data() + prefix, middleA, b.data() + prefix, middleB))
            appendChunk(chunks, chunk.edit, chunk.length);
    }
    appendChunk(chunks, Edit::equal, qsizetype(suffix));
    return chunks;
}

bool isPositiveInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // JSON numbers are doubles: 3 passes, while 0, 2.5 and anything above the int range fail. The
    // range is tested before the cast because converting a double that does not fit in qint64 is
    // undefined.
    return d >= 1 && d <= double(std::numeric_limits<int>::max()) && d == double(qint64(d));
}

} // namespace mail_delta_detail

using mail_delta_detail::OpCursor;

// Puts `b` on top of `a`, a null in `b` meaning that the attribute is removed. For {bold: true}
// and then {bold: null} the result is empty, or {bold: null} with keepNull. A retain needs the
// null kept, so that the removal still reaches the text it is later applied to.
QJsonObject mailComposeAttributes(const QJsonObject& a, const QJsonObject& b, bool keepNull)
{
    QJsonObject attributes = b;
    if (!keepNull) {
        for (auto it = attributes.begin(); it != attributes.end();) {
            if (it.value().isNull())
                it = attributes.erase(it);
            else
                ++it;
        }
    }
    for (auto it = a.begin(); it != a.end(); ++it) {
        // Asks `b` and not the stripped copy: a key that `b` removed must not come back from `a`.
        if (!b.contains(it.key()))
            attributes.insert(it.key(), it.value());
    }
    return attributes;
}

// Gives the attributes that turn `a` into `b`: from {bold: true} to {italic: true} it is {bold:
// null, italic: true}.
QJsonObject mailDiffAttributes(const QJsonObject& a, const QJsonObject& b)
{
    QJsonObject attributes;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (!b.contains(it.key()))
            attributes.insert(it.key(), QJsonValue::Null);
        else if (b.value(it.key()) != it.value())
            attributes.insert(it.key(), b.value(it.key()));
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key()))
            attributes.insert(it.key(), it.value());
    }
    return attributes;
}

// With priority the values of `a` win, so `b` loses the keys that both set. Without it `b` counts
// as the later change and passes whole.
QJsonObject mailTransformAttributes(const QJsonObject& a, const QJsonObject& b, bool priority)
{
    if (!priority)
        return b;
    QJsonObject attributes;
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key()))
            attributes.insert(it.key(), it.value());
    }
    return attributes;
}

// Gives the attributes that undo a change on `base`. With {color: "red"} as base, the change
// {color: "blue", bold: true} gives {color: "red", bold: null}.
QJsonObject mailInvertAttributes(const QJsonObject& attributes, const QJsonObject& base)
{
    QJsonObject inverted;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        // Already so in the base (a removal of what was not there included).
        if (base.value(it.key()) == it.value() || (it.value().isNull() && !base.contains(it.key())))
            continue;
        inverted.insert(it.key(), base.contains(it.key()) ? base.value(it.key()) : QJsonValue(QJsonValue::Null));
    }
    return inverted;
}

MailDelta& MailDelta::insert(const QString& text, const QJsonObject& attributes)
{
    MailDeltaOp op;
    op.text = text;
    op.attributes = attributes;
    return push(op);
}

MailDelta& MailDelta::insertEmbed(const QJsonObject& embed, const QJsonObject& attributes)
{
    MailDeltaOp op;
    op.embed = embed;
    op.attributes = attributes;
    return push(op);
}

MailDelta& MailDelta::retain(qsizetype length, const QJsonObject& attributes)
{
    MailDeltaOp op;
    op.kind = MailDeltaOp::Kind::retain;
    op.count = length;
    op.attributes = attributes;
    return push(op);
}

MailDelta& MailDelta::remove(qsizetype length)
{
    MailDeltaOp op;
    op.kind = MailDeltaOp::Kind::remove;
    op.count = length;
    return push(op);
}

// Adds an operation at the end and keeps the list in one form: empty operations are dropped,
// deletes carry no attributes and neighbours of the same kind merge where they can.
MailDelta& MailDelta::push(const MailDeltaOp& given)
{
    if (given.length() <= 0)
        return *this;
    MailDeltaOp op = given;
    if (op.kind == MailDeltaOp::Kind::remove)
        op.attributes = {};
    qsizetype index = m_ops.size();
    if (index > 0) {
        MailDeltaOp& last = m_ops[index - 1];
        if (op.kind == MailDeltaOp::Kind::remove && last.kind == MailDeltaOp::Kind::remove) {
            last.count += op.count;
            return *this;
        }
        // An insert goes before a neighbouring delete: same result, one form.
        if (last.kind == MailDeltaOp::Kind::remove && op.kind == MailDeltaOp::Kind::insert) {
            // Stepping back lets the insert merge with the one before the delete: insert "ab",
            // delete 2, then insert "c" becomes insert "abc", delete 2.
            --index;
            if (index == 0) {
                m_ops.prepend(op);
                return *this;
            }
        }
        MailDeltaOp& previous = m_ops[index - 1];
        // Text with different formatting stays apart, and embeds never merge, as each operation
        // holds one.
        if (previous.attributes == op.attributes) {
            if (previous.kind == MailDeltaOp::Kind::insert && op.kind == MailDeltaOp::Kind::insert
                && !previous.isEmbed() && !op.isEmbed()) {
                previous.text += op.text;
                return *this;
            }
            if (previous.kind == MailDeltaOp::Kind::retain && op.kind == MailDeltaOp::Kind::retain) {
                previous.count += op.count;
                return *this;
            }
        }
    }
    m_ops.insert(index, op);
    return *this;
}

// Replaces the characters from `from` up to `to` with the inserts of `replacement`. It cuts
// operations as text or embeds, so this list must be a document. Operations away from the range
// are left as they are.
MailDelta& MailDelta::splice(qsizetype from, qsizetype to, const MailDelta& replacement)
{
    const auto piece = [](const MailDeltaOp& op, qsizetype start, qsizetype end) {
        MailDeltaOp part = op;
        if (!op.isEmbed())
            part.text = op.text.mid(start, end - start);
        return part;
    };
    qsizetype first = 0;
    qsizetype firstAt = 0;
    // Passes the operations that end at or before `from`. With lengths 4, 3 and 5 and the range 5
    // to 7, `first` is 1 starting at 4, `last` is 2 starting at 7, and all three operations are
    // rebuilt.
    while (first < m_ops.size() && firstAt + m_ops[first].length() <= from)
        firstAt += m_ops[first++].length();
    qsizetype last = first;
    qsizetype lastAt = firstAt;
    while (last < m_ops.size() && lastAt + m_ops[last].length() <= to)
        lastAt += m_ops[last++].length();
    // The operations [begin, stop) are rebuilt: the one before the range
    // (to merge at the seam), the cut ones and the one after.
    const qsizetype begin = first > 0 ? first - 1 : 0;
    const qsizetype stop = last < m_ops.size() ? last + 1 : m_ops.size();
    MailDelta middle;
    for (qsizetype k = begin; k < first; ++k)
        middle.push(m_ops[k]);
    // The head of the first cut operation stays, as does the tail of the last. Both can come from
    // the same one: cutting 1 to 3 out of "hello" keeps "h" and "lo".
    if (first < m_ops.size() && from > firstAt)
        middle.push(piece(m_ops[first], 0, from - firstAt));
    for (const MailDeltaOp& op : replacement.m_ops) {
        // Only inserts may stand in a document, so anything else in the replacement is passed
        // over.
        if (op.isInsert())
            middle.push(op);
    }
    if (last < m_ops.size()) {
        const MailDeltaOp& op = m_ops[last];
        middle.push(piece(op, to - lastAt, op.length()));
    }
    const QList<MailDeltaOp>& fresh = middle.m_ops;
    const qsizetype old = stop - begin;
    qsizetype k = 0;
    // Overwrites the old places first, so that the list only shifts by the difference: 3 old and 2
    // fresh operations mean two writes and one removal.
    for (; k < std::min(old, fresh.size()); ++k)
        m_ops[begin + k] = fresh[k];
    if (old > fresh.size())
        m_ops.remove(begin + fresh.size(), old - fresh.size());
    for (; k < fresh.size(); ++k)
        m_ops.insert(begin + k, fresh[k]);
    return *this;
}

// Composes a change into this document in place. The change must not reach past the document's
// end; composeBody checks that before it calls.
MailDelta& MailDelta::apply(const MailDelta& change)
{
    using mail_delta_detail::OpCursor;
    const auto plainRetain = [](const MailDeltaOp& op) {
        return op.kind == MailDeltaOp::Kind::retain && op.attributes.isEmpty();
    };
    // The leading and the trailing plain retains leave their characters as
    // they are: the touched range lies between them.
    const QList<MailDeltaOp>& ops = change.m_ops;
    qsizetype first = 0;
    qsizetype stop = ops.size();
    qsizetype from = 0;
    if (first < stop && plainRetain(ops[first]))
        from = ops[first++].count;
    if (stop > first && plainRetain(ops[stop - 1]))
        --stop;
    MailDelta middle;
    middle.m_ops = ops.mid(first, stop - first);
    // Inserts take up none of the document: retain 100, delete 2, insert "x" gives the range 100
    // to 102.
    const qsizetype to = from + middle.baseLength();
    MailDelta touched;
    OpCursor cursor(m_ops);
    cursor.skip(from);
    for (qsizetype left = to - from; left > 0 && cursor.hasNext();) {
        const MailDeltaOp piece = cursor.next(left);
        left -= piece.length();
        touched.push(piece);
    }
    // The leading retain is gone from `middle`, so its positions count from the first touched
    // character, just as those of `touched` do.
    return splice(from, to, touched.compose(middle));
}

// A plain retain at the end says nothing, since whatever follows stays as it is anyway. Dropping
// it lets equal changes compare as equal.
MailDelta& MailDelta::chop()
{
    if (!m_ops.isEmpty() && m_ops.last().kind == MailDeltaOp::Kind::retain && m_ops.last().attributes.isEmpty())
        m_ops.removeLast();
    return *this;
}

qsizetype MailDelta::length() const
{
    qsizetype total = 0;
    for (const MailDeltaOp& op : m_ops)
        total += op.length();
    return total;
}

// Tells how many characters a change needs to find in what it is applied to: retain 3, insert
// "ab", delete 1 needs 4.
qsizetype MailDelta::baseLength() const
{
    qsizetype total = 0;
    for (const MailDeltaOp& op : m_ops) {
        if (op.kind != MailDeltaOp::Kind::insert)
            total += op.count;
    }
    return total;
}

// An empty list counts as a document too.
bool MailDelta::isDocument() const
{
    return std::all_of(m_ops.begin(), m_ops.end(), [](const MailDeltaOp& op) { return op.isInsert(); });
}

// Gives one change with the effect of this one followed by `other`.
MailDelta MailDelta::compose(const MailDelta& other) const
{
    OpCursor mine(m_ops);
    OpCursor theirs(other.m_ops);
    MailDelta result;
    while (mine.hasNext() || theirs.hasNext()) {
        // Their inserts use up nothing of ours and go in first. Our deletes pass next, because
        // `other` was made without those characters and has no operation for them.
        if (theirs.peekKind() == MailDeltaOp::Kind::insert) {
            result.push(theirs.next());
        } else if (mine.peekKind() == MailDeltaOp::Kind::remove) {
            result.push(mine.next());
        } else {
            // Both pieces now cover the same characters. Where one side has ended, its endless
            // retain lets the other side's piece set the length.
            const qsizetype length = std::min(mine.peekLength(), theirs.peekLength());
            const MailDeltaOp a = mine.next(length);
            const MailDeltaOp b = theirs.next(length);
            if (b.kind == MailDeltaOp::Kind::retain) {
                MailDeltaOp op = a;
                op.attributes = mailComposeAttributes(a.attributes, b.attributes,
                                                      a.kind == MailDeltaOp::Kind::retain);
                result.push(op);
                // Nothing more of theirs: the rest of ours passes unchanged.
                if (!theirs.hasNext() && !result.m_ops.isEmpty() && result.m_ops.last() == op) {
                    for (const MailDeltaOp& rest : mine.rest())
                        result.push(rest);
                    return result.chop();
                }
            } else if (b.kind == MailDeltaOp::Kind::remove && a.kind == MailDeltaOp::Kind::retain) {
                result.push(b);
            }
            // An insert of ours deleted by theirs leaves nothing.
        }
    }
    return result.chop();
}

// Rewrites `other`, made for the same base as this change, so that it can be applied after this
// one. If this inserts "ab" at the start and `other` deletes the first character, the result is
// retain 2, delete 1.
MailDelta MailDelta::transform(const MailDelta& other, bool priority) const
{
    OpCursor mine(m_ops);
    OpCursor theirs(other.m_ops);
    MailDelta result;
    while (mine.hasNext() || theirs.hasNext()) {
        // When both insert at the same place, priority puts our text first, so theirs lands after
        // it.
        if (mine.peekKind() == MailDeltaOp::Kind::insert
            && (priority || theirs.peekKind() != MailDeltaOp::Kind::insert)) {
            result.retain(mine.next().length());
        } else if (theirs.peekKind() == MailDeltaOp::Kind::insert) {
            result.push(theirs.next());
        } else {
            const qsizetype length = std::min(mine.peekLength(), theirs.peekLength());
            const MailDeltaOp a = mine.next(length);
            const MailDeltaOp b = theirs.next(length);
            // We have already deleted these characters, so `other` has nothing left to delete or
            // format there.
            if (a.kind == MailDeltaOp::Kind::remove)
                continue;
            if (b.kind == MailDeltaOp::Kind::remove)
                result.push(b);
            else
                result.retain(length, mailTransformAttributes(a.attributes, b.attributes, priority));
        }
    }
    return result.chop();
}

// Moves a position such as a cursor along with this change. After retain 3, insert "ab", position
// 3 becomes 5, or stays 3 with priority.
qsizetype MailDelta::transformPosition(qsizetype index, bool priority) const
{
    qsizetype offset = 0;
    for (const MailDeltaOp& op : m_ops) {
        if (offset > index)
            break;
        const qsizetype length = op.length();
        if (op.kind == MailDeltaOp::Kind::remove) {
            // A delete running over the position pulls it back only to the delete's start: with
            // retain 2, delete 5, position 4 becomes 2. The offset stays, as the deleted
            // characters are absent from the result.
            index -= std::min(length, index - offset);
            continue;
        }
        if (op.kind == MailDeltaOp::Kind::insert && (offset < index || !priority))
            index += length;
        offset += length;
    }
    return index;
}

// Gives the change that undoes this one, where `base` must be the content from before it. On
// "abc", retain 1, delete 1 turns into retain 1, insert "b".
MailDelta MailDelta::invert(const MailDelta& base) const
{
    OpCursor rest(base.m_ops);
    MailDelta inverted;
    for (const MailDeltaOp& op : m_ops) {
        if (op.kind == MailDeltaOp::Kind::insert) {
            // The inserted text is not in the base, so `rest` must not move here.
            inverted.remove(op.length());
            continue;
        }
        if (op.kind == MailDeltaOp::Kind::retain && op.attributes.isEmpty()) {
            inverted.retain(op.count);
            rest.skip(op.count);
            continue;
        }
        // A delete or a formatting retain: the base's characters it covers.
        qsizetype left = op.count;
        // One operation can cover several pieces of the base: deleting 4 over runs of 3 and 2
        // gives back 3 and 1, each with its own formatting. The loop ends early if the base does.
        while (left > 0 && rest.hasNext()) {
            const MailDeltaOp piece = rest.next(left);
            left -= piece.length();
            if (op.kind == MailDeltaOp::Kind::remove)
                inverted.push(piece);
            else
                inverted.retain(piece.length(), mailInvertAttributes(op.attributes, piece.attributes));
        }
    }
    return inverted.chop();
}

// Compares two documents by their characters and embeds alone. The attributes are read afterwards
// through the cursors, so text that only changed its formatting comes out as a retain with
// attributes.
MailDelta MailDelta::diff(const MailDelta& other) const
{
    using namespace mail_delta_detail;
    QList<QJsonObject> embeds;
    const std::vector<uint32_t> a = diffUnits(m_ops, embeds);
    const std::vector<uint32_t> b = diffUnits(other.m_ops, embeds);
    OpCursor mine(m_ops);
    OpCursor theirs(other.m_ops);
    MailDelta result;
    for (const Chunk& chunk : diffChunks(a, b)) {
        qsizetype left = chunk.length;
        while (left > 0) {
            qsizetype step = 0;
            switch (chunk.edit) {
            case Edit::insert:
                step = std::min(theirs.peekLength(), left);
                result.push(theirs.next(step));
                break;
            case Edit::remove:
                step = std::min(mine.peekLength(), left);
                // The piece itself is not needed, but the cursor must move past the removed
                // characters to stay level with the chunks.
                mine.next(step);
                result.remove(step);
                break;
            case Edit::equal: {
                // A retain carries one set of attributes, so an equal run is cut wherever either
                // side changes formatting. Plain "abcd" against bold "ab" and plain "cd" gives a
                // bold retain of 2, and the plain one after it is chopped.
                step = std::min({mine.peekLength(), theirs.peekLength(), left});
                const MailDeltaOp x = mine.next(step);
                const MailDeltaOp y = theirs.next(step);
                result.retain(step, mailDiffAttributes(x.attributes, y.attributes));
                break;
            }
            }
            left -= step;
        }
    }
    return result.chop();
}

// Reads all or nothing: one malformed element refuses the whole array. Since push builds the list,
// it can come out shorter than the array, as empty inserts vanish and like neighbours merge.
std::optional<MailDelta> MailDelta::fromJson(const QJsonArray& json)
{
    using mail_delta_detail::isPositiveInteger;
    MailDelta delta;
    for (const QJsonValue& element : json) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        MailDeltaOp op;
        const QJsonValue attributes = object.value(QLatin1String("attributes"));
        // A null counts as no attributes; any other value that is not an object is refused.
        if (!attributes.isUndefined() && !attributes.isNull()) {
            if (!attributes.isObject())
                return std::nullopt;
            op.attributes = attributes.toObject();
        }
        const int kinds = int(object.contains(QLatin1String("insert"))) + int(object.contains(QLatin1String("retain")))
                          + int(object.contains(QLatin1String("delete")));
        // An element must name exactly one kind, so {"insert": "a", "delete": 1} is refused, as is
        // one with none.
        if (kinds != 1)
            return std::nullopt;
        if (object.contains(QLatin1String("insert"))) {
            const QJsonValue insert = object.value(QLatin1String("insert"));
            if (insert.isString())
                op.text = insert.toString();
            else if (insert.isObject() && !insert.toObject().isEmpty())
                op.embed = insert.toObject();
            else
                return std::nullopt;
        } else if (object.contains(QLatin1String("retain"))) {
            const QJsonValue retain = object.value(QLatin1String("retain"));
            if (!isPositiveInteger(retain))
                return std::nullopt;
            op.kind = MailDeltaOp::Kind::retain;
            op.count = qsizetype(retain.toDouble());
        } else {
            const QJsonValue remove = object.value(QLatin1String("delete"));
            if (!isPositiveInteger(remove))
                return std::nullopt;
            op.kind = MailDeltaOp::Kind::remove;
            op.count = qsizetype(remove.toDouble());
        }
        delta.push(op);
    }
    return delta;
}

// Writes a form that fromJson reads back: attributes appear only when there are some, and counts
// go out as doubles, which are exact up to 2^53.
QJsonArray MailDelta::toJson() const
{
    QJsonArray json;
    for (const MailDeltaOp& op : m_ops) {
        QJsonObject object;
        switch (op.kind) {
        case MailDeltaOp::Kind::insert:
            if (op.isEmbed())
                object.insert(QLatin1String("insert"), op.embed);
            else
                object.insert(QLatin1String("insert"), op.text);
            break;
        case MailDeltaOp::Kind::retain: object.insert(QLatin1String("retain"), double(op.count)); break;
        case MailDeltaOp::Kind::remove: object.insert(QLatin1String("delete"), double(op.count)); break;
        }
        if (!op.attributes.isEmpty())
            object.insert(QLatin1String("attributes"), op.attributes);
        json.append(object);
    }
    return json;
}

std::optional<QJsonArray> mailComposeDelta(const QJsonArray& body, const QJsonArray& delta)
{
    const std::optional<MailDelta> document = MailDelta::fromJson(body);
    const std::optional<MailDelta> change = MailDelta::fromJson(delta);
    if (!document || !change || !document->isDocument())
        return std::nullopt;
    // Without this check, a delete or a formatting retain past the end would pass into the result,
    // which would then no longer be a document.
    if (change->baseLength() > document->length())
        return std::nullopt;
    return document->compose(*change).toJson();
}

} // namespace mervanta
