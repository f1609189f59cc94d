#include "core/TextPool.h"

#include <QReadWriteLock>
#include <QSet>

namespace {

struct Pool {
    QReadWriteLock lock;
    QSet<QString> texts;
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

// Values such as long encoder settings are unique per file: pooling them would only grow the pool.
constexpr qsizetype kLongestPooledText = 64;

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
    return *p.texts.insert(text);
}
