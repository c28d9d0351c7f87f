// Shows the hourglass pointer while it lives; every way out of a long
// operation restores the pointer.
#pragma once

namespace morvel {

class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace morvel
