/*
 * Collects positions from each change to a mail document and later turns them into text fixes.
 * noteChange first moves the remembered positions into the new document's coordinates, then adds
 * those of a local change and reports which passes to run. replacementChange and
 * capitalisationChange must then be given the document as it stands after that change, since they
 * use the positions as indexes into its text. Both return a change from left to right, inserting
 * the new text ahead of the removal of the old.
 */
#include "app/mail/editor/engine/mail_text_assist_tracker.h"

#include "app/input/engine/auto_capitalize_formatter.h"
#include "app/input/engine/text_replacement.h"

#include <QRegularExpression>

#include <algorithm>

namespace mervanta {

QString mailDocumentText(const MailDelta& document)
{
    // An embed gives exactly one character, so that indexes into this text can serve as document
    // positions.
    QString text;
    for (const MailDeltaOp& op : document.ops())
        text += op.isEmbed() ? QString(QChar(0xFFFC)) : op.text;
    return text;
}

QJsonObject mailAttributesAt(const MailDelta& document, qsizetype position)
{
    qsizetype at = 0;
    for (const MailDeltaOp& op : document.ops()) {
        // A position on the border of two operations belongs to the later one; at or past the end
        // the result is empty.
        if (position < at + op.length())
            return op.attributes;
        at += op.length();
    }
    return {};
}

namespace mail_text_assist_detail {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// `fixed` inserted over [start, start + fixed.size()) piece by piece along
// the document's operations, each piece with that operation's attributes.
void insertAlong(MailDelta& change, const MailDelta& document, qsizetype start, const QString& fixed)
{
    // Relies on the fixed text being as long as the text it replaces. A word whose first letter
    // alone is bold therefore gives two inserts, and only the first is bold.
    const qsizetype end = start + fixed.size();
    qsizetype at = 0;
    for (const MailDeltaOp& op : document.ops()) {
        const qsizetype opEnd = at + op.length();
        const qsizetype from = std::max(at, start);
        const qsizetype to = std::min(opEnd, end);
        if (from < to)
            change.insert(fixed.mid(from - start, to - from), op.attributes);
        at = opEnd;
        if (at >= end)
            break;
    }
}

} // namespace mail_text_assist_detail

MailTextAssistTracker::Passes MailTextAssistTracker::noteChange(const MailDelta& change, bool remote,
                                                                bool spellCheck, bool autoCapitalize)
{
    using namespace mail_text_assist_detail;
    for (qsizetype& position : m_candidates)
        position = change.transformPosition(position);
    for (qsizetype& position : m_boundaries)
        position = change.transformPosition(position);
    for (auto& [start, end] : m_inserted) {
        start = change.transformPosition(start);
        end = change.transformPosition(end);
    }
    Passes passes;
    // Remote changes move the positions but add none, so another person's typing calls for no
    // pass.
    if (remote)
        return passes;

    const QList<MailDeltaOp>& ops = change.ops();
    if (spellCheck) {
        // Only a single typed boundary character ends a word: trailing retains are skipped, and
        // the last remaining operation must be that insert.
        qsizetype last = ops.size() - 1;
        while (last >= 0 && ops[last].kind == MailDeltaOp::Kind::retain)
            --last;
        if (last >= 0 && ops[last].isInsert() && !ops[last].isEmbed() && ops[last].text.size() == 1
            && TextReplacement::isBoundary(ops[last].text.front())) {
            qsizetype position = 0;
            bool typing = true;
            // Before the insert only retains may stand, and their sum is its position: retain 5,
            // insert " " remembers 5. A removal or another insert means it was not plain typing.
            for (qsizetype i = 0; i < last; ++i) {
                if (ops[i].kind != MailDeltaOp::Kind::retain) {
                    typing = false;
                    break;
                }
                position += ops[i].count;
            }
            if (typing) {
                m_boundaries.append(position);
                passes.replace = true;
            }
        }
    }
    if (!autoCapitalize)
        return passes;

    static const QRegularExpression words(QStringLiteral("[A-Za-z]+"));
    qsizetype position = 0;
    for (const MailDeltaOp& op : ops) {
        switch (op.kind) {
        case MailDeltaOp::Kind::retain:
            position += op.count;
            break;
        // A removal does not advance, since positions count in the document after the change.
        case MailDeltaOp::Kind::remove:
            break;
        case MailDeltaOp::Kind::insert:
            if (!op.isEmbed()) {
                const qsizetype n = op.text.size();
                // Both ends of the insert and each word start in it are remembered: "HEllo wo"
                // inserted at 3 gives 3, 11, 3 and 9. The ends catch words that the insert extends
                // or splits.
                m_candidates << position << position + n;
                for (auto it = words.globalMatch(op.text); it.hasNext();)
                    m_candidates << position + it.next().capturedStart();
                m_inserted.append({position, position + n});
                passes.capitalise = true;
            }
            position += op.length();
            break;
        }
    }
    return passes;
}

MailDelta MailTextAssistTracker::replacementChange(const MailDelta& document, const ReplacementLookup& replacementFor)
{
    // Taken out of the member at once, so each word end is tried a single time, whether or not
    // something is replaced.
    QList<qsizetype> boundaries = std::exchange(m_boundaries, {});
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    const QString text = mailDocumentText(document);
    MailDelta change;
    qsizetype cursor = 0;
    qsizetype lastEnd = 0;
    for (qsizetype boundary : boundaries) {
        // Later changes may have removed or moved the boundary character, so it must still be
        // there.
        if (boundary < 0 || boundary >= text.size() || !TextReplacement::isBoundary(text.at(boundary)))
            continue;
        const std::optional<TextRange> word = TextReplacement::wordBefore(text, int(boundary));
        // Skips a word that an earlier boundary already replaced; it would make the next retain
        // negative.
        if (!word || word->start < lastEnd)
            continue;
        const std::optional<QString> replacement = replacementFor(text.mid(word->start, word->length()));
        if (!replacement)
            continue;
        // The cursor counts in the old document. For the word [4, 7) after a cursor of 0 this is
        // retain 4, insert, remove 3, and the cursor becomes 7.
        change.retain(word->start - cursor);
        change.insert(*replacement, mailAttributesAt(document, word->start));
        change.remove(word->length());
        cursor = word->end;
        lastEnd = word->end;
    }
    return change;
}

MailDelta MailTextAssistTracker::capitalisationChange(const MailDelta& document, qsizetype caret)
{
    using namespace mail_text_assist_detail;
    const QString text = mailDocumentText(document);
    QList<std::pair<qsizetype, qsizetype>> fixes;
    QList<qsizetype> kept;
    for (qsizetype candidate : std::as_const(m_candidates)) {
        qsizetype at = candidate;
        // A candidate may stand just behind its word, so one step back is tried: in "HEllo "
        // candidate 5 is the space, and 4 leads to the word [0, 5).
        if (at == text.size() || (at >= 0 && at < text.size() && !isAsciiLetter(text.at(at))))
            --at;
        if (at < 0 || at >= text.size() || !isAsciiLetter(text.at(at)))
            continue;
        qsizetype start = at;
        while (start > 0 && isAsciiLetter(text.at(start - 1)))
            --start;
        qsizetype end = at + 1;
        while (end < text.size() && isAsciiLetter(text.at(end)))
            ++end;
        if (caret >= start && caret <= end) {
            // The original candidate is kept, not the word's range, because noteChange moves it on
            // with later changes.
            kept.append(candidate);
            continue;
        }
        if (AutoCapitalizeFormatter::shiftTypoPattern().match(text.mid(start, end - start)).hasMatch())
            fixes.append({start, end});
    }
    m_candidates = kept;
    for (const auto& [start, end] : std::as_const(m_inserted)) {
        const qsizetype from = std::clamp<qsizetype>(start, 0, text.size());
        const qsizetype to = std::clamp<qsizetype>(end, from, text.size());
        // Unlike the words above, sentence starts do not wait for the caret to leave.
        for (int position : AutoCapitalizeFormatter::sentenceStarts(text, int(from), int(to))) {
            // A word fix at the same start raises its first letter anyway.
            const bool taken = std::any_of(fixes.cbegin(), fixes.cend(),
                                           [position](const auto& fix) { return fix.first == position; });
            if (!taken)
                fixes.append({position, position + 1});
        }
    }
    m_inserted.clear();
    std::sort(fixes.begin(), fixes.end());

    MailDelta change;
    qsizetype cursor = 0;
    for (const auto& [start, end] : std::as_const(fixes)) {
        // Several candidates can lead to the same word; after the first fix the cursor stands at
        // its end and the repeats are skipped.
        if (start < cursor)
            continue;
        const QString original = text.mid(start, end - start);
        const QString fixed = original.size() == 1 ? original.toUpper()
                                                   : original.left(1).toUpper() + original.mid(1).toLower();
        change.retain(start - cursor);
        insertAlong(change, document, start, fixed);
        change.remove(end - start);
        cursor = end;
    }
    return change;
}

void MailTextAssistTracker::dropCapitalisation()
{
    // The word ends stay, as they belong to the replacement pass.
    m_candidates.clear();
    m_inserted.clear();
}

} // namespace mervanta
