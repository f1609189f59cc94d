// The MediaInfo library, opened when a process first calls it: it brings about 30 libraries (its
// network input among them) that a process analysing only images, or none, has no use for.

#include <cstddef>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <posixutil/LazyLibrary.h>

namespace {

// One object serves all the functions below, so they share a single opened library. The unnamed
// namespace keeps it private, and callers reach it only through those functions.
posixutil::LazyLibrary library("libmediainfo.so.0");

} // namespace

// Each use gives the library object, the return type, the function name, its parameters and then
// the same parameters as call arguments. Name and types must match the declaration in the
// MediaInfo header, because callers compile against that. Keep both lists in the same order:
// StreamNumber and Parameter of MediaInfo_GetI are both size_t, so the compiler would accept them
// swapped.
POSIXUTIL_LAZY_FUNCTION(library, void*, MediaInfo_New, (), ())
POSIXUTIL_LAZY_FUNCTION(library, void, MediaInfo_Delete, (void* Handle), (Handle))
POSIXUTIL_LAZY_FUNCTION(library, size_t, MediaInfo_Open, (void* Handle, const wchar_t* File), (Handle, File))
POSIXUTIL_LAZY_FUNCTION(library, void, MediaInfo_Close, (void* Handle), (Handle))
POSIXUTIL_LAZY_FUNCTION(library, const wchar_t*, MediaInfo_Inform, (void* Handle, size_t Reserved), (Handle, Reserved))
POSIXUTIL_LAZY_FUNCTION(library, const wchar_t*, MediaInfo_GetI,
                        (void* Handle, MediaInfo_stream_C StreamKind, size_t StreamNumber, size_t Parameter,
                         MediaInfo_info_C InfoKind),
                        (Handle, StreamKind, StreamNumber, Parameter, InfoKind))
POSIXUTIL_LAZY_FUNCTION(library, const wchar_t*, MediaInfo_Get,
                        (void* Handle, MediaInfo_stream_C StreamKind, size_t StreamNumber, const wchar_t* Parameter,
                         MediaInfo_info_C InfoKind, MediaInfo_info_C SearchKind),
                        (Handle, StreamKind, StreamNumber, Parameter, InfoKind, SearchKind))
POSIXUTIL_LAZY_FUNCTION(library, const wchar_t*, MediaInfo_Option,
                        (void* Handle, const wchar_t* Option, const wchar_t* Value), (Handle, Option, Value))
POSIXUTIL_LAZY_FUNCTION(library, size_t, MediaInfo_State_Get, (void* Handle), (Handle))
POSIXUTIL_LAZY_FUNCTION(library, size_t, MediaInfo_Count_Get,
                        (void* Handle, MediaInfo_stream_C StreamKind, size_t StreamNumber),
                        (Handle, StreamKind, StreamNumber))
