#include "core/TextPool.h"

#include <QReadWriteLock>
#include <QSet>

#include <algorithm>

namespace {

// Below this the pool is never swept: the vocabularies alone fill a few thousand entries.
constexpr qsizetype kFirstSweep = 4096;

struct Pool {
    QReadWriteLock lock;
    QSet<QString> texts;
    qsizetype sweepAt = kFirstSweep; // guarded by the write lock
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

// Values such as long encoder settings are unique per file: pooling them would only grow the pool.
constexpr qsizetype kLongestPooledText = 64;

// Under the write lock. A text whose data only the pool references cannot gain a reference
// elsewhere meanwhile: every other copy would come from the pool, under this lock.
void sweep(Pool& p)
{
    for (auto it = p.texts.begin(); it != p.texts.end();) {
        if (it->isDetached())
            it = p.texts.erase(it);
        else
            ++it;
    }
    p.sweepAt = std::max(kFirstSweep, 2 * p.texts.size());
}

} // namespace

QString interned(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestPooledText)
        return text;
    Pool& p = pool();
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

std::size_t releaseUnusedInternedTexts()
{
    Pool& p = pool();
    QWriteLocker write(&p.lock);
    sweep(p);
    return static_cast<std::size_t>(p.texts.size());
}

std::size_t internedTextCount()
{
    Pool& p = pool();
    QReadLocker read(&p.lock);
    return static_cast<std::size_t>(p.texts.size());
}
