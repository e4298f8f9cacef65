/*
 * Keeps a pointer array that grows by a fixed step: a full array is replaced by a larger zeroed
 * block, the pointers are copied over and the alias is updated. Removing shifts the tail down and
 * nulls the vacated slot. Deleting frees through the virtual FreeItem, which calls free in CLIST
 * and deletes a COBJ in CLISTOBJ.
 */
#include "shell/print/CLIST.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ravset::shell::print {

namespace {

void** AllocateSlots(int n) {
  // A count of 0 or less still gets one slot; a failed calloc throws ListError, so callers never
  // see null.
  void* p = std::calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(void*));
  if (!p) throw ListError();
  return static_cast<void**>(p);
}

}  // namespace

CLIST::CLIST(int capacity, int growth)
    : capacity_(capacity > 0 ? capacity : 1), growth_(growth > 0 ? growth : 1) {
  items_ = AllocateSlots(capacity_);
}

CLIST::~CLIST() {
  // FreeAll of a derived list has run in its own destructor already.
  for (int i = 0; i < count_; ++i) CLIST::FreeItem(items_[i]);
  std::free(items_);
}

void CLIST::FreeItem(void* item) {
  std::free(item);
}

void CLIST::SetAlias(void*** alias) {
  alias_ = alias;
  if (alias_) *alias_ = items_;
}

void CLIST::Insert(void* item, int position) {
  // With capacity 4 and growth 2, the fifth Insert finds count 4 equal to capacity 4 and moves to
  // 6 slots.
  if (count_ == capacity_) {
    const int grown = capacity_ + growth_;
    void** p = AllocateSlots(grown);
    std::memcpy(p, items_, sizeof(void*) * static_cast<std::size_t>(count_));
    std::free(items_);
    items_ = p;
    capacity_ = grown;
    if (alias_) *alias_ = items_;
  }
  if (position < 0 || position > count_) position = count_;
  std::memmove(items_ + position + 1, items_ + position,
               sizeof(void*) * static_cast<std::size_t>(count_ - position));
  items_[position] = item;
  ++count_;
}

void CLIST::Remove(void* item) {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == item) {
      RemoveAt(i);
      return;
    }
  }
}

void* CLIST::RemoveAt(int index) {
  if (index < 0 || index >= count_) return nullptr;
  void* item = items_[index];
  std::memmove(items_ + index, items_ + index + 1,
               sizeof(void*) * static_cast<std::size_t>(count_ - index - 1));
  --count_;
  // Nulls the vacated last slot, so nothing past the count still points to the removed item.
  items_[count_] = nullptr;
  return item;
}

void CLIST::Delete(void* item) {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == item) {
      DeleteAt(i);
      return;
    }
  }
}

void CLIST::DeleteAt(int index) {
  // A null RemoveAt result, whether from a bad index or a stored null, frees nothing.
  if (void* item = RemoveAt(index)) FreeItem(item);
}

void CLIST::FreeAll() {
  for (int i = 0; i < count_; ++i) {
    FreeItem(items_[i]);
    items_[i] = nullptr;
  }
  count_ = 0;
}

CLISTOBJ::CLISTOBJ(int capacity, int growth) : CLIST(capacity, growth) {
  // From construction on, objects_ tracks items_ through every growth.
  SetAlias(&objects_);
}

CLISTOBJ::~CLISTOBJ() {
  FreeAll();
}

void CLISTOBJ::FreeItem(void* item) {
  delete static_cast<COBJ*>(item);
}

}  // namespace ravset::shell::print
