#pragma once

#include <map>
#include <memory>
#include <mutex>

// Tables that depend only on their key (transform size, frame and hop lengths),
// built once per process and shared read-only by every stretcher. Several threads
// configure stretchers at once: the first caller for a key builds the entry under
// the lock, later callers get the same entry. The tables are never destroyed, so
// the returned reference stays valid, even for a render thread still running
// while the process exits.
template <typename Key, typename Table, typename Build>
const Table& sharedTable (const Key& key, Build build)
{
    static std::mutex lock;
    static auto* tables = new std::map<Key, std::unique_ptr<const Table>>();
    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = (*tables)[key];
    if (entry == nullptr)
        entry = std::make_unique<const Table> (build());
    return *entry;
}
