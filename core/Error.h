#pragma once

#include <QString>

// An error handed back through an optional error slot (a pointer the caller may leave null).
struct VeltrixError {
    QString domain; // "VELTRIX_ERROR", or "POSIX" for a system error number
    int code = 0;
    QString description;

    static VeltrixError posix(int errorNumber);
};

inline void setError(VeltrixError* slot, VeltrixError error)
{
    if (slot)
        *slot = std::move(error);
}
