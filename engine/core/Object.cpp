#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>

namespace engine {

namespace {

// Slots come in pages that are never freed (a handle may read its slot at any time, even
// during static destruction); each thread keeps its own list of freed slots to reuse, so
// making and freeing objects takes no lock. NOTE: a slot goes to the list of the thread that
// freed it; a thread that only makes objects other threads free keeps taking new pages.
constexpr std::size_t kSlotsPerPage = 512;

struct LifePage {
    LifePage* next = nullptr;
    detail::LifeSlot slots[kSlotsPerPage];
};

std::mutex pagesMutex;
// NOTE: every page ever made, chained from here so that it stays reachable (and leak
// checkers see it as such) for the life of the process.
LifePage* pages = nullptr;

thread_local detail::LifeSlot* freeSlots = nullptr;
thread_local detail::LifeSlot* freshSlots = nullptr;  // the unused end of this thread's page
thread_local detail::LifeSlot* freshEnd = nullptr;

[[gnu::noinline]] detail::LifeSlot* TakeFreshPage() {
    auto* page = new LifePage;
    {
        std::lock_guard lock(pagesMutex);
        page->next = pages;
        pages = page;
    }
    freshSlots = page->slots + 1;
    freshEnd = page->slots + kSlotsPerPage;
    return page->slots;
}

detail::LifeSlot* TakeSlot() {
    if (detail::LifeSlot* slot = freeSlots) {
        freeSlots = slot->nextFree;
        return slot;
    }
    if (freshSlots != freshEnd) return freshSlots++;
    return TakeFreshPage();
}

}  // namespace

Object::Object() : life_(TakeSlot()), generation_(life_->generation.load(std::memory_order_relaxed)) {}

Object::~Object() {
    life_->generation.store(generation_ + 1, std::memory_order_relaxed);
    life_->nextFree = freeSlots;
    freeSlots = life_;
}

std::string ShortTypeName(const Object& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Template arguments go first, at every depth, so that a scope inside one
    // (Tagged<std::vector<int>>) or after one (Outer<int>::Inner) is read right.
    std::string bare;
    bare.reserve(name.size());
    int depth = 0;
    for (char c : name) {
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (depth == 0) bare.push_back(c);
    }
    if (auto colon = bare.rfind("::"); colon != std::string::npos) bare.erase(0, colon + 2);
    return bare;
}

}  // namespace engine
