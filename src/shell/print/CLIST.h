// The growable pointer lists of the print preparation: a CLIST keeps raw
// pointers, a CLISTOBJ owns COBJ objects and destroys them through their
// virtual destructors. Capacity and growth are given at creation, so a list
// grows in fixed steps and an alias pointer can follow the array.
#pragma once

#include <stdexcept>

namespace ravset::shell::print {

// Raised when a list cannot get its memory; the text is the one the user sees.
class ListError : public std::runtime_error {
 public:
  ListError() : std::runtime_error("Chyba LIST") {}
};

class CLIST {
 public:
  // Allocates `capacity` zeroed slots; `growth` slots are added when full.
  CLIST(int capacity, int growth);
  virtual ~CLIST();
  CLIST(const CLIST&) = delete;
  CLIST& operator=(const CLIST&) = delete;

  // Slot 0: removes the item (by identity) and frees it.
  virtual void Delete(void* item);
  // Slot 1: removes the item at the index and frees it.
  virtual void DeleteAt(int index);
  // Slot 2: frees every item; count 0.
  virtual void FreeAll();

  // A position below 0 or beyond the count appends.
  void Insert(void* item, int position = -1);
  // Removes the item by identity without freeing it; absent: nothing happens.
  void Remove(void* item);
  // Removes and returns the item at the index; null outside 0..count-1.
  void* RemoveAt(int index);
  // Count 0 without freeing anything.
  void Clear() { count_ = 0; }

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  void* At(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
  // Kept pointing at the array whenever it moves.
  void SetAlias(void*** alias);

 protected:
  void** Items() const { return items_; }
  // Frees one item of this list's kind.
  virtual void FreeItem(void* item);

 private:
  int capacity_ = 0;
  int growth_ = 0;
  int count_ = 0;
  void** items_ = nullptr;
  void*** alias_ = nullptr;
};

// Base of the objects a CLISTOBJ owns.
class COBJ {
 public:
  virtual ~COBJ() = default;
};

class CLISTOBJ : public CLIST {
 public:
  CLISTOBJ(int capacity, int growth);
  ~CLISTOBJ() override;

  COBJ* ObjAt(int index) const { return static_cast<COBJ*>(At(index)); }
  // The array as the alias sees it.
  COBJ** Objects() const { return reinterpret_cast<COBJ**>(objects_); }

 protected:
  void FreeItem(void* item) override;

 private:
  void** objects_ = nullptr;
};

}  // namespace ravset::shell::print
