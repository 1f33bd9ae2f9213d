#pragma once
// The IDs saved recently, so that the automatic save does not store the same
// ID number twice within the save interval. Oldest first, one node per
// distinct ID, at most MaxNodes; it lives in memory only.
#include <cstdint>
#include <deque>

class SavedIds {
public:
    static constexpr int MaxNodes = 1000;
    static constexpr int IdCodeSize = 19; // 18 characters and a NUL, as in CiDCard

    struct Node {
        char IdCode[IdCodeSize] = {};
        std::int32_t ReadTime = 0; // of the read saved last under this ID
    };

    // True when a node holds the ID and the read came 0 to intervalMinutes x 60
    // seconds after that node's read time. A read time before it (the clock
    // was set back) does not count as within.
    bool SavedWithinInterval(const char* idCode, std::int32_t readTime, int intervalMinutes) const;

    // Records a saved ID: a known ID keeps its place and takes the new read
    // time; a new one is appended, and the oldest node goes when the list
    // already held MaxNodes.
    void RememberSavedId(const char* idCode, std::int32_t readTime);

    // Frees every node.
    void FreeSavedIdList() { nodes_.clear(); }

    const std::deque<Node>& Nodes() const { return nodes_; }

private:
    std::deque<Node> nodes_;
};
