#pragma once

// The library is built with hidden visibility; only what carries this mark is its interface.
#define TAGRELAY_EXPORT __attribute__((visibility("default")))
