/*
 * Looks GMime up at run time with dlopen and dlsym and fills the MimeLibrary table of entry
 * points, so the program carries no link to GMime. mimeLibrary loads on its first call, and every
 * later call returns the same pointer, or the same nullptr when loading failed.
 */
#include "mime_library.h"

#include <dlfcn.h>

namespace mrvbook {

namespace {

template <typename F>
bool bind(void *library, const char *name, F &entry)
{
    // dlsym yields void*; the cast gives the exact function type the field declares through
    // decltype.
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

const MimeLibrary *load()
{
    // RTLD_NOW resolves every symbol at once, so a broken library fails here rather than at a
    // later call.
    void *library = dlopen("libgmime-3.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static MimeLibrary m;
    // GObject and GLib come with GMime: its handle finds their entries too.
    const bool all = bind(library, "g_mime_init", m.init)
                     && bind(library, "g_mime_text_part_new_with_subtype", m.textPartNewWithSubtype)
                     && bind(library, "g_mime_text_part_set_charset", m.textPartSetCharset)
                     && bind(library, "g_mime_part_new_with_type", m.partNewWithType)
                     && bind(library, "g_mime_part_set_content", m.partSetContent)
                     && bind(library, "g_mime_part_set_content_encoding", m.partSetContentEncoding)
                     && bind(library, "g_mime_part_set_filename", m.partSetFilename)
                     && bind(library, "g_mime_object_set_content_type_parameter", m.objectSetContentTypeParameter)
                     && bind(library, "g_mime_object_to_string", m.objectToString)
                     && bind(library, "g_mime_stream_mem_new_with_buffer", m.streamMemNewWithBuffer)
                     && bind(library, "g_mime_data_wrapper_new_with_stream", m.dataWrapperNewWithStream)
                     && bind(library, "g_mime_multipart_new_with_subtype", m.multipartNewWithSubtype)
                     && bind(library, "g_mime_multipart_add", m.multipartAdd)
                     && bind(library, "g_mime_format_options_new", m.formatOptionsNew)
                     && bind(library, "g_mime_format_options_set_newline_format", m.formatOptionsSetNewlineFormat)
                     && bind(library, "g_mime_format_options_free", m.formatOptionsFree)
                     && bind(library, "g_object_unref", m.objectUnref) && bind(library, "g_free", m.free);
    // One missing entry rejects the whole library: the handle is closed and callers get nullptr.
    if (!all) {
        dlclose(library);
        return nullptr;
    }
    // GMime is initialised once, only after every entry is bound.
    m.init();
    return &m;
}

} // namespace

const MimeLibrary *mimeLibrary()
{
    // load runs once, on the first call, and its answer is kept even when it is nullptr.
    static const MimeLibrary *const library = load();
    return library;
}

} // namespace mrvbook
