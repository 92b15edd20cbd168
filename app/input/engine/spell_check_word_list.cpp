#include "app/input/engine/spell_check_word_list.h"

#include <QFile>
#include <QMetaObject>

#include <utility>

namespace mervanta {

namespace {

void addLine(SpellCheckDictionary& dictionary, QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.isEmpty())
        dictionary.add(trimmed.toString().toLower());
}

// The English list of the file at `path`; null when it cannot be read.
// Touches nothing shared, so it may run on any thread.
std::unique_ptr<SpellCheckDictionary> readEnglish(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // One decode of the whole file, then one pass over its lines: the list
    // has about a hundred thousand of them.
    const QString text = QString::fromUtf8(file.readAll());
    auto dictionary = std::make_unique<SpellCheckDictionary>();
    dictionary->reserve(text.count(u'\n') + 1, text.size());
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        addLine(*dictionary, all.mid(start, end - start));
        start = end + 1;
    }
    dictionary->squeeze();
    return dictionary;
}

} // namespace

SpellCheckWordList::SpellCheckWordList()
{
    m_reader.setMaxThreadCount(1);
}

SpellCheckWordList::~SpellCheckWordList()
{
    // A read still running posts its result to this object: it ends first,
    // and the destruction drops what it posted.
    m_reader.waitForDone();
}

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
    std::unique_ptr<SpellCheckDictionary> dictionary = readEnglish(path);
    if (!dictionary)
        return false;
    install(std::move(dictionary));
    return true;
}

bool SpellCheckWordList::registerEnglishWords(const QStringList& lines)
{
    if (m_english)
        return true;
    qsizetype characters = 0;
    for (const QString& line : lines)
        characters += line.size();
    auto dictionary = std::make_unique<SpellCheckDictionary>();
    dictionary->reserve(lines.size(), characters);
    for (const QString& line : lines)
        addLine(*dictionary, line);
    dictionary->squeeze();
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
    // Read off the user-interface thread (about a hundred thousand lines,
    // a tenth of a second and more), installed on this object's thread, so
    // never inside the request: the checker asking is being built, and its
    // view is shown before the list is in.
    m_reader.start([this, path = std::exchange(m_deferredPath, {}),
                    failed = std::exchange(m_deferredFailed, {})]() mutable {
        std::shared_ptr<SpellCheckDictionary> read = readEnglish(path);
        QMetaObject::invokeMethod(this, [this, read, failed = std::move(failed)]() mutable {
            if (!read) {
                if (failed)
                    failed();
            } else if (!m_english) {
                install(std::make_unique<SpellCheckDictionary>(std::move(*read)));
            }
        }, Qt::QueuedConnection);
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
