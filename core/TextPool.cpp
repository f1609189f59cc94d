#include "core/TextPool.h"

#include <QReadWriteLock>
#include <QSet>

#include <algorithm>

namespace {

// Below this the pool is never swept: the vocabularies alone fill a few thousand entries.
constexpr qsizetype kFirstSweep = 4096;

template <typename T> struct Pool {
    QReadWriteLock lock;
    QSet<T> texts;
    qsizetype sweepAt = kFirstSweep; // guarded by the write lock
};

Pool<QString>& pool()
{
    static Pool<QString> instance;
    return instance;
}

Pool<QStringList>& listPool()
{
    static Pool<QStringList> instance;
    return instance;
}

// Values such as long encoder settings are unique per file: pooling them would only grow the pool.
constexpr qsizetype kLongestPooledText = 64;

// Under the write lock. A text whose data only the pool references cannot gain a reference
// elsewhere meanwhile: every other copy would come from the pool, under this lock.
template <typename T> void sweep(Pool<T>& p)
{
    for (auto it = p.texts.begin(); it != p.texts.end();) {
        if (it->isDetached())
            it = p.texts.erase(it);
        else
            ++it;
    }
    p.sweepAt = std::max(kFirstSweep, 2 * p.texts.size());
}

template <typename T> T intern(Pool<T>& p, const T& text)
{
    {
        QReadLocker read(&p.lock);
        if (const auto it = p.texts.constFind(text); it != p.texts.cend())
            return *it;
    }
    QWriteLocker write(&p.lock);
    if (p.texts.size() >= p.sweepAt)
        sweep(p);
    return *p.texts.insert(text);
}

} // namespace

QString interned(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestPooledText)
        return text;
    return intern(pool(), text);
}

QStringList interned(const QStringList& texts)
{
    if (texts.isEmpty())
        return texts;
    return intern(listPool(), texts);
}

std::size_t releaseUnusedInternedTexts()
{
    {
        Pool<QStringList>& lists = listPool();
        QWriteLocker write(&lists.lock);
        sweep(lists);
    }
    Pool<QString>& p = pool();
    QWriteLocker write(&p.lock);
    sweep(p);
    return static_cast<std::size_t>(p.texts.size());
}

std::size_t internedTextCount()
{
    Pool<QString>& p = pool();
    QReadLocker read(&p.lock);
    return static_cast<std::size_t>(p.texts.size());
}
