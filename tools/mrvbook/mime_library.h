// GMime, loaded when a message first needs MIME parts. GMime and what it
// pulls in (gio, gpgme and their libraries) take several milliseconds to
// load, which every run would pay at its start though most make no MIME
// part. The header gives the declarations only; nothing links GMime.
#pragma once

// GMime's casts are plain casts here (G_DISABLE_CAST_CHECKS, set for the
// target): the checked cast is a GObject call, which would link GObject.
#include <gmime/gmime.h>

namespace mrvbook {

struct MimeLibrary {
    decltype(&g_mime_init) init;
    decltype(&g_mime_text_part_new_with_subtype) textPartNewWithSubtype;
    decltype(&g_mime_text_part_set_charset) textPartSetCharset;
    decltype(&g_mime_part_new_with_type) partNewWithType;
    decltype(&g_mime_part_set_content) partSetContent;
    decltype(&g_mime_part_set_content_encoding) partSetContentEncoding;
    decltype(&g_mime_part_set_filename) partSetFilename;
    decltype(&g_mime_object_set_content_type_parameter) objectSetContentTypeParameter;
    decltype(&g_mime_object_to_string) objectToString;
    decltype(&g_mime_stream_mem_new_with_buffer) streamMemNewWithBuffer;
    decltype(&g_mime_data_wrapper_new_with_stream) dataWrapperNewWithStream;
    decltype(&g_mime_multipart_new_with_subtype) multipartNewWithSubtype;
    decltype(&g_mime_multipart_add) multipartAdd;
    decltype(&g_mime_format_options_new) formatOptionsNew;
    decltype(&g_mime_format_options_set_newline_format) formatOptionsSetNewlineFormat;
    decltype(&g_mime_format_options_free) formatOptionsFree;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_free) free;
};

// The library, loaded and initialised on the first call; nullptr when it
// cannot be loaded or lacks an entry point.
const MimeLibrary *mimeLibrary();

} // namespace mrvbook
