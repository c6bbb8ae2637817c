// Room for items written one after another, grown without writing the room past them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace tessil::platform {

/// Gives `room`, which holds `count` items written in room for `capacity`, room for at least
/// `wanted` when it has less: the items are copied over and the rest is left unwritten, so
/// memory the items never reach is never touched (each item is written before it is read).
/// `std::bad_alloc`, and nothing changed, when the room cannot be had.
template <typename T>
void growUnwritten(std::unique_ptr<T[]>& room, std::size_t count, std::size_t& capacity, std::size_t wanted) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                "the room past the items is left as `new T[]` leaves it");
  if (wanted <= capacity) return;
  std::unique_ptr<T[]> larger(new T[wanted]);
  std::copy_n(room.get(), count, larger.get());
  room = std::move(larger);
  capacity = wanted;
}

/// The room to grow to when `capacity` is full: twice as much, and at least 1024 items.
inline std::size_t doubledRoom(std::size_t capacity) noexcept { return std::max<std::size_t>(2 * capacity, 1024); }

}  // namespace tessil::platform
