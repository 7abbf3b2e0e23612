#pragma once

#include <map>
#include <memory>
#include <mutex>

// Tables that depend only on their key (transform size, frame and hop lengths),
// built once per process and shared read-only by every stretcher. Several threads
// configure stretchers at once: the first caller for a key builds the entry under
// the lock, later callers get the same entry. Entries live until exit, so the
// returned reference stays valid.
template <typename Key, typename Table, typename Build>
const Table& sharedTable (const Key& key, Build build)
{
    static std::mutex lock;
    static std::map<Key, std::unique_ptr<const Table>> tables;
    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = tables[key];
    if (entry == nullptr)
        entry = std::make_unique<const Table> (build());
    return *entry;
}
