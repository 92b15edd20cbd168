#pragma once

// What the mail editors' text assistance remembers between a change and
// the pass that follows it, and the two passes themselves: replacing a word
// from the user's replacement table once it ends, and capitalising sentence
// starts and words typed with two leading capitals ("HEllo" → "Hello").
// Each pass looks only at positions that recent changes touched and gives
// all its fixes as one change that keeps the words' formatting.

#include "app/mail/engine/mail_delta.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace mervanta {

// The plain text of a document: its text, an embed as U+FFFC.
QString mailDocumentText(const MailDelta& document);
// The attributes of the document's operation that holds `position`.
QJsonObject mailAttributesAt(const MailDelta& document, qsizetype position);

class MailTextAssistTracker {
public:
    struct Passes {
        bool capitalise = false;
        bool replace = false;
    };

    // Moves every remembered position through `change`; for a local change
    // also remembers what it typed. Says which passes it calls for.
    Passes noteChange(const MailDelta& change, bool remote, bool spellCheck, bool autoCapitalize);

    using ReplacementLookup = std::function<std::optional<QString>(const QString& word)>;
    // The words that ended at the remembered word ends, replaced; empty when
    // nothing is replaced. Forgets the word ends.
    MailDelta replacementChange(const MailDelta& document, const ReplacementLookup& replacementFor);
    // The capital letters the remembered positions call for, given the
    // caret; empty when there are none. A word still being typed (the caret
    // inside it or at its ends) is kept for a later pass.
    MailDelta capitalisationChange(const MailDelta& document, qsizetype caret);
    // Forgets the capitalisation candidates and inserted ranges (auto
    // capitalisation was switched off).
    void dropCapitalisation();

    const QList<qsizetype>& candidates() const { return m_candidates; }
    const QList<qsizetype>& boundaries() const { return m_boundaries; }

private:
    QList<qsizetype> m_candidates;
    QList<qsizetype> m_boundaries;
    QList<std::pair<qsizetype, qsizetype>> m_inserted;
};

} // namespace mervanta
