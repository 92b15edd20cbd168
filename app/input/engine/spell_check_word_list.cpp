#include "app/input/engine/spell_check_word_list.h"

#include <QFile>
#include <QTimer>

#include <utility>

namespace mervanta {

namespace {

void addLine(SpellCheckDictionary& dictionary, QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.isEmpty())
        dictionary.add(trimmed.toString().toLower());
}

} // namespace

SpellCheckWordList::~SpellCheckWordList() = default;

SpellCheckWordList& SpellCheckWordList::instance()
{
    static SpellCheckWordList list;
    return list;
}

QString SpellCheckWordList::defaultEnglishPath()
{
    return QStringLiteral("/usr/share/dict/american-english");
}

bool SpellCheckWordList::registerEnglish(const QString& path)
{
    if (m_english)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One decode of the whole file, then one pass over its lines: the list
    // has about a hundred thousand of them and this runs during start-up.
    const QString text = QString::fromUtf8(file.readAll());
    auto dictionary = std::make_unique<SpellCheckDictionary>();
    dictionary->reserve(text.count(u'\n') + 1);
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        addLine(*dictionary, all.mid(start, end - start));
        start = end + 1;
    }
    install(std::move(dictionary));
    return true;
}

bool SpellCheckWordList::registerEnglishWords(const QStringList& lines)
{
    if (m_english)
        return true;
    auto dictionary = std::make_unique<SpellCheckDictionary>();
    dictionary->reserve(lines.size());
    for (const QString& line : lines)
        addLine(*dictionary, line);
    install(std::move(dictionary));
    return true;
}

void SpellCheckWordList::deferEnglish(const QString& path, std::function<void()> failed)
{
    m_deferredPath = path;
    m_deferredFailed = std::move(failed);
    m_requested = false;
}

void SpellCheckWordList::requestEnglish()
{
    if (m_english || m_deferredPath.isEmpty() || m_requested)
        return;
    m_requested = true;
    // Not inside the request: the checker asking is being built, and its
    // view is shown before the list is read.
    QTimer::singleShot(0, this, [this] {
        const QString path = std::exchange(m_deferredPath, {});
        const std::function<void()> failed = std::exchange(m_deferredFailed, {});
        if (!registerEnglish(path) && failed)
            failed();
    });
}

void SpellCheckWordList::unregisterEnglish()
{
    if (!m_english)
        return;
    m_english.reset();
    emit englishChanged();
}

void SpellCheckWordList::install(std::unique_ptr<SpellCheckDictionary> dictionary)
{
    m_english = std::move(dictionary);
    emit englishChanged();
}

bool SpellCheckWordList::isWordValid(const QString& word) const
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return true;
    return m_english && m_english->contains(trimmed.toLower());
}

void SpellCheckWordList::learnWord(const QString& word)
{
    if (m_english && m_english->add(word))
        emit englishChanged();
}

} // namespace mervanta

#include "moc_spell_check_word_list.cpp"
