#include "pack/files_seen.hpp"

#include <algorithm>
#include <cstdint>

constexpr std::size_t FEWEST_SLOTS = 64;

// Inodes of one folder are often near each other: the product spreads
// them over the slots, the shift takes its best mixed bits.
static std::size_t slot_of(const std::vector<FileSlot> &slots, dev_t device, ino_t inode)
{
    std::uint64_t mixed = (static_cast<std::uint64_t>(inode) ^ (static_cast<std::uint64_t>(device) << 40) ^
                           static_cast<std::uint64_t>(device)) *
                          0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed >> 32) & (slots.size() - 1);
}

// The slot that holds the file, or the free one where it would go.
static FileSlot &find_slot(std::vector<FileSlot> &slots, dev_t device, ino_t inode)
{
    std::size_t at = slot_of(slots, device, inode);
    while (slots[at].inode != 0 && (slots[at].device != device || slots[at].inode != inode))
        at = (at + 1) & (slots.size() - 1);
    return slots[at];
}

static void grow(FilesSeen *seen)
{
    std::vector<FileSlot> old = std::move(seen->slots);
    seen->slots.assign(std::max(FEWEST_SLOTS, old.size() * 2), FileSlot{0, 0});
    for (const FileSlot &slot : old)
        if (slot.inode != 0)
            find_slot(seen->slots, slot.device, slot.inode) = slot;
}

bool seen_before(FilesSeen *seen, const struct stat &info)
{
    if (4 * (seen->taken + 1) > 3 * seen->slots.size())
        grow(seen);
    FileSlot &slot = find_slot(seen->slots, info.st_dev, info.st_ino);
    if (slot.inode != 0)
        return true;
    slot = {info.st_dev, info.st_ino};
    seen->taken++;
    return false;
}

bool name_seen_before(FilesSeen *seen, const std::string &name)
{
    if (std::find(seen->names.begin(), seen->names.end(), name) != seen->names.end())
        return true;
    seen->names.push_back(name);
    return false;
}
