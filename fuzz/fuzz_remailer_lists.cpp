// Fuzzes the book window's reading of a downloaded remailer.txt: the type-1
// list, the AUTO criteria over its fixed columns in both modes, the draw
// and the choices. Any bytes: no crash, and every drawn hop qualified.
#include "auto_hops.h"
#include "fuzz_support.h"
#include "list_sources.h"
#include "mix_remailer_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace morvel;
    const std::optional<RemailerListFile> list = readRemailerList(fuzz::inputFile(fuzz::bytesOf(data, size)));
    if (!list || list->lines.size() > 100)
        __builtin_trap();
    const AutoCriteria criteria{.minUptime = QStringLiteral("50"), .maxLatency = QStringLiteral("2:00"),
                                .minDistance = QStringLiteral("1"), .obeyLimits = QStringLiteral("1"),
                                .listMode = QStringLiteral("1"), .neverList = QStringLiteral("x@y\r\nz"),
                                .specialList = QStringLiteral("a")};
    for (bool mix : {false, true}) {
        const QStringList candidates = autoCandidates(list->lines, mix, criteria);
        if (candidates.size() != list->lines.size())
            __builtin_trap();
        const QStringList chain{QStringLiteral("AUTO     ;Latent-Time: +1:00"), QStringLiteral("auto"),
                                QStringLiteral("AUTO     ;Cutmarks: --")};
        double next = 0.0;
        const AutoDraw draw = drawAutoHops(chain, list->lines, candidates, mix, criteria, [&next] {
            next = next >= 0.9 ? 0.0 : next + 0.3;
            return next;
        });
        if (draw.result == AutoDraw::Result::Drawn)
            for (const QString &hop : draw.chain)
                if (!candidates.contains(hop.section(QStringLiteral("     ;"), 0, 0)))
                    __builtin_trap();
    }
    for (const QString &line : list->lines)
        (void)typeOneChoice(line);
    return 0;
}
