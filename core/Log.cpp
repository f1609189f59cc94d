#include "core/Log.h"

Q_LOGGING_CATEGORY(lcVeltrix, "veltrix")
