// Fuzzes the folder index reader: any bytes as MRVMail.IDX. Every record it
// takes must be whole and written back the same.
#include "folder_index.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const FolderIndexRead read = parseFolderIndex(fuzz::bytesOf(data, size));
    if (read.records.size() > MaxListedMessages)
        __builtin_trap();
    for (const MessageRecord &r : read.records)
        if (r.FileName.isEmpty() || r.MsgType.isEmpty() || r.MsgType == u"ERR" || r.Size < 0 || !r.FileDate.isValid())
            __builtin_trap();
    // What was read round-trips through the writer unchanged, unless a value
    // carried a line break (values never do once read from lines).
    const QDateTime when(QDate(2026, 1, 1), QTime(0, 0));
    const FolderIndexRead again = parseFolderIndex(folderIndexBytes(read.records, QStringLiteral("1"), when));
    if (again.records != read.records)
        __builtin_trap();
    return 0;
}
