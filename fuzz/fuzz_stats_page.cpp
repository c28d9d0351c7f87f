// Fuzzes the statistics page reader: any bytes as a Cypherpunk or Mixmaster
// page, with and without its capability lines; every row it hands on keeps
// the widths the remailer list relies on, and the list checks hold for any
// row they pass.
#include "fuzz_support.h"
#include "remailer_list.h"
#include "stats_parse.h"
#include "text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    if (size < 1)
        return 0;
    const StatsPass pass = (data[0] & 1) ? StatsPass::Mixmaster : StatsPass::Cypherpunk;
    const bool capabilities = data[0] & 2;
    static const QString news = QStringLiteral("x\r\nMessage Length Remailer Stats\r\nalpha 512\r\n");
    const QString text = decodeText(fuzz::bytesOf(data + 1, size - 1));
    const ParsedStats p = parseStatsText(text, pass, data[0] & 4, capabilities, news);
    if (p.rows.size() > MaxRemailerRows)
        __builtin_trap();
    for (const RemailerRow &row : p.rows) {
        if (row.history.size() != 12 || row.latency.size() > 5 || row.uptime.size() > 3)
            __builtin_trap();
        if (!row.options.isEmpty() && row.options.size() != 7)
            __builtin_trap();
    }
    if (p.outcome == ParsedStats::Outcome::Table) {
        (void)statsPageTable(p, pass, capabilities);
        if (rowsFitTheList(p.rows)) {
            RemailerList list{QDate(2026, 12, 12), p.rows, QString(), p.rows};
            // Every name and address that reaches the list is one of the checked forms.
            const QByteArray bytes = remailerListBytes(list);
            for (const RemailerRow &row : p.rows)
                if (row.name.contains(u'(') || row.address.contains(u' '))
                    __builtin_trap();
            (void)bytes;
        }
    }
    return 0;
}
