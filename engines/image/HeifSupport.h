#pragma once

// Internal to the image engine: the owners of libheif's objects, one deleter per kind.
#include <libheif/heif.h>

#include <memory>

namespace heif_detail {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

} // namespace heif_detail

using HeifContext = std::unique_ptr<heif_context, heif_detail::ContextDeleter>;
using HeifHandle = std::unique_ptr<heif_image_handle, heif_detail::HandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, heif_detail::ImageDeleter>;
