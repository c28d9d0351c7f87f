// The section names and position keys of the user profile file.
#include "profile_sections.h"

namespace morvel {

QString sectionHeader(ProfileSection section)
{
    // A linear search; a section with no table entry gives an empty header.
    for (const SectionEntry &e : ProfileSections)
        if (e.section == section)
            return QString::fromLatin1(e.header);
    return {};
}

std::optional<ProfileSection> sectionOfLine(const QString &line)
{
    // A line without the "---" prefix is rejected before the table is scanned. A prefixed line
    // must equal a header exactly, case included.
    if (!line.startsWith(QLatin1StringView("---")))
        return std::nullopt;
    for (const SectionEntry &e : ProfileSections)
        if (line == QLatin1StringView(e.header))
            return e.section;
    return std::nullopt;
}

namespace {
// One body for the writable and the read-only view.
template <class State, class Rect>
auto targetsOf(int keyIndex, State &s, Rect &rect)
{
    using Pointer = decltype(&rect[0]);
    // Pointer is qint32 * or const qint32 * depending on whether rect is const, so both overloads
    // share this body.
    std::vector<Pointer> out;
    auto add = [&out](auto &array) {
        for (auto &v : array)
            out.push_back(&v);
    };
    // Key 0 is the main window's own rectangle. Key 8 yields both message book arrays in order,
    // book 0 first. Any other unlisted key gives an empty list.
    switch (keyIndex) {
    case 0: add(rect); break;
    case 1: add(s.PosAddr); break;
    case 2: add(s.PosNyms); break;
    case 3: add(s.PosQueue); break;
    case 4: add(s.PosMsgOpt); break;
    case 5: add(s.PosStat); break;
    case 6: add(s.PosKeys); break;
    case 7: add(s.PosView); break;
    case 8:
        add(s.PosMBook[0]);
        add(s.PosMBook[1]);
        break;
    case 9: add(s.PosNBook); break;
    default: break;
    }
    return out;
}
} // namespace

std::vector<qint32 *> positionTargets(int keyIndex, SharedState &s, std::array<qint32, 4> &mainWindowRect)
{
    return targetsOf(keyIndex, s, mainWindowRect);
}

std::vector<const qint32 *> positionTargets(int keyIndex, const SharedState &s,
                                            const std::array<qint32, 4> &mainWindowRect)
{
    return targetsOf(keyIndex, s, mainWindowRect);
}

} // namespace morvel
