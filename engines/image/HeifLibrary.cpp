// libheif, opened when a process first reads a HEIF or AVIF file: with its codecs it brings about
// ten libraries that a process reading other files has no use for.

#include <libheif/heif.h>

#include <posixutil/LazyLibrary.h>

namespace {

// The one handle that the definitions below share: each passes it as the first argument and names
// a libheif function with its return type, its parameters and the arguments to hand on. Because
// they carry libheif's own names, ordinary code such as the deleters in HeifSupport.h calls them
// as if it were linked to the library. The types must match heif.h, and the last list must repeat
// the parameter names in order: heif_check_filetype takes (data, len) and forwards (data, len).
// The unnamed namespace keeps the handle private, so a further forwarded function belongs in this
// file.
posixutil::LazyLibrary library(VELTRIX_HEIF_SONAME);

} // namespace

// clang-format off
POSIXUTIL_LAZY_FUNCTION(library, const char*, heif_get_version, (void), ())
POSIXUTIL_LAZY_FUNCTION(library, enum heif_filetype_result, heif_check_filetype, (const uint8_t* data, int len), (data, len))
POSIXUTIL_LAZY_FUNCTION(library, heif_brand2, heif_read_main_brand, (const uint8_t* data, int len), (data, len))
POSIXUTIL_LAZY_FUNCTION(library, void, heif_brand_to_fourcc, (heif_brand2 brand, char* out_fourcc), (brand, out_fourcc))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_list_compatible_brands,
                        (const uint8_t* data, int len, heif_brand2** out_brands, int* out_size),
                        (data, len, out_brands, out_size))
POSIXUTIL_LAZY_FUNCTION(library, void, heif_free_list_of_compatible_brands, (heif_brand2* brands_list), (brands_list))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_context*, heif_context_alloc, (void), ())
POSIXUTIL_LAZY_FUNCTION(library, void, heif_context_free, (struct heif_context* ctx), (ctx))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_context_read_from_file,
                        (struct heif_context* ctx, const char* filename, const struct heif_reading_options* options),
                        (ctx, filename, options))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_context_read_from_memory_without_copy,
                        (struct heif_context* ctx, const void* mem, size_t size,
                         const struct heif_reading_options* options),
                        (ctx, mem, size, options))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_context_get_number_of_top_level_images, (struct heif_context* ctx), (ctx))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_context_get_primary_image_handle,
                        (struct heif_context* ctx, struct heif_image_handle** handle), (ctx, handle))
POSIXUTIL_LAZY_FUNCTION(library, void, heif_image_handle_release, (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_width, (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_height, (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_has_alpha_channel, (const struct heif_image_handle* handle),
                        (handle))
POSIXUTIL_LAZY_FUNCTION(library, enum heif_color_profile_type, heif_image_handle_get_color_profile_type,
                        (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, size_t, heif_image_handle_get_raw_color_profile_size,
                        (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_image_handle_get_raw_color_profile,
                        (const struct heif_image_handle* handle, void* out_data), (handle, out_data))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_number_of_thumbnails,
                        (const struct heif_image_handle* handle), (handle))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_list_of_thumbnail_IDs,
                        (const struct heif_image_handle* handle, heif_item_id* ids, int count), (handle, ids, count))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_image_handle_get_thumbnail,
                        (const struct heif_image_handle* main_image_handle, heif_item_id thumbnail_id,
                         struct heif_image_handle** out_thumbnail_handle),
                        (main_image_handle, thumbnail_id, out_thumbnail_handle))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_number_of_metadata_blocks,
                        (const struct heif_image_handle* handle, const char* type_filter), (handle, type_filter))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_handle_get_list_of_metadata_block_IDs,
                        (const struct heif_image_handle* handle, const char* type_filter, heif_item_id* ids, int count),
                        (handle, type_filter, ids, count))
POSIXUTIL_LAZY_FUNCTION(library, const char*, heif_image_handle_get_metadata_type,
                        (const struct heif_image_handle* handle, heif_item_id metadata_id), (handle, metadata_id))
POSIXUTIL_LAZY_FUNCTION(library, size_t, heif_image_handle_get_metadata_size,
                        (const struct heif_image_handle* handle, heif_item_id metadata_id), (handle, metadata_id))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_image_handle_get_metadata,
                        (const struct heif_image_handle* handle, heif_item_id metadata_id, void* out_data),
                        (handle, metadata_id, out_data))
POSIXUTIL_LAZY_FUNCTION(library, struct heif_error, heif_decode_image,
                        (const struct heif_image_handle* in_handle, struct heif_image** out_img,
                         enum heif_colorspace colorspace, enum heif_chroma chroma,
                         const struct heif_decoding_options* options),
                        (in_handle, out_img, colorspace, chroma, options))
POSIXUTIL_LAZY_FUNCTION(library, void, heif_image_release, (const struct heif_image* image), (image))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_get_width, (const struct heif_image* image, enum heif_channel channel),
                        (image, channel))
POSIXUTIL_LAZY_FUNCTION(library, int, heif_image_get_height, (const struct heif_image* image, enum heif_channel channel),
                        (image, channel))
POSIXUTIL_LAZY_FUNCTION(library, const uint8_t*, heif_image_get_plane_readonly,
                        (const struct heif_image* image, enum heif_channel channel, int* out_stride),
                        (image, channel, out_stride))
// clang-format on
