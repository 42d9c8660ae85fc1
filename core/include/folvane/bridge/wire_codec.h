// The one encoding of every bridge value: Wire<T>::read and Wire<T>::write.
// Records are coded field by field through their fields() tie. Writing goes
// to any writer with the operations of WireWriter (raw, scalar, boolean,
// count, string): the core's reply buffer or the application's argument
// vector in core memory.
#pragma once

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>

#include "folvane/bridge/records.h"
#include "folvane/bridge/types.h"
#include "folvane/bridge/wire_reader.h"
#include "folvane/bridge/wire_writer.h"

namespace folvane::bridge {

template <class T, class = void>
struct Wire;

template <class T>
concept Scalar = std::is_same_v<T, u32> || std::is_same_v<T, i32> || std::is_same_v<T, f32> ||
                 std::is_same_v<T, u64> || std::is_same_v<T, i64>;

template <class T>
concept Record = requires(T& t) { t.fields(); } && !std::is_same_v<T, Unit>;

template <class T>
concept Enum = std::is_enum_v<T>;

template <Scalar T>
struct Wire<T> {
  static T read(WireReader& r) { return r.scalar<T>(); }
  template <class W>
  static void write(W& w, T v) { w.template scalar<T>(v); }
};

template <>
struct Wire<bool> {
  static bool read(WireReader& r) { return r.boolean(); }
  template <class W>
  static void write(W& w, bool v) { w.boolean(v); }
};

template <>
struct Wire<Str> {
  static Str read(WireReader& r) { return r.string(); }
  template <class W>
  static void write(W& w, const Str& v) { w.string(v); }
};

template <>
struct Wire<Unit> {
  static Unit read(WireReader&) { return {}; }
  template <class W>
  static void write(W&, const Unit&) {}
};

// Lists of fixed-width numbers (and bytes) move as one block.
template <class T>
  requires(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, u32> || std::is_same_v<T, f32>)
struct Wire<List<T>> {
  static List<T> read(WireReader& r) {
    const std::uint64_t n = r.count();
    const std::uint64_t bytes = n * sizeof(T);  // at most 2^31 * 4: no overflow in 64 bits
    if (bytes > r.remaining()) r.take(static_cast<std::size_t>(bytes));  // throws the range failure
    const std::uint8_t* p = r.take(static_cast<std::size_t>(bytes));
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      // One pass: no zero fill before the copy.
      return List<T>(p, p + bytes);
    } else {
      List<T> out(static_cast<std::size_t>(n));
      if (bytes) std::memcpy(out.data(), p, static_cast<std::size_t>(bytes));
      return out;
    }
  }
  template <class W>
  static void write(W& w, const List<T>& v) {
    w.count(v.size());
    w.raw(v.data(), v.size() * sizeof(T));
  }
};

// A byte list read in place: the view points into the reader's message,
// after the same bounds check as a copied list.
template <>
struct Wire<ByteView> {
  static ByteView read(WireReader& r) {
    const std::size_t n = r.count();
    const std::uint8_t* p = r.take(n);
    return ByteView{p, n};
  }
  template <class W>
  static void write(W& w, const ByteView& v) {
    w.count(v.size);
    w.raw(v.data, v.size);
  }
};

template <class T>
struct Wire<List<T>, std::enable_if_t<!(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, u32> ||
                                        std::is_same_v<T, f32>)>> {
  static List<T> read(WireReader& r) {
    const std::size_t n = r.count();
    List<T> out;
    // Reserve only what the remaining bytes could possibly hold.
    out.reserve(std::min<std::size_t>(n, r.remaining()));
    for (std::size_t i = 0; i < n; ++i) out.push_back(Wire<T>::read(r));
    return out;
  }
  template <class W>
  static void write(W& w, const List<T>& v) {
    w.count(v.size());
    for (const auto& e : v) Wire<T>::write(w, e);
  }
};

template <class T>
struct Wire<Opt<T>> {
  static Opt<T> read(WireReader& r) {
    if (!r.boolean()) return std::nullopt;
    return Wire<T>::read(r);
  }
  template <class W>
  static void write(W& w, const Opt<T>& v) {
    w.boolean(v.has_value());
    if (v) Wire<T>::write(w, *v);
  }
};

template <Enum E>
struct Wire<E> {
  static E read(WireReader& r) {
    const i32 index = r.scalar<i32>();
    if (index < 0 || index >= EnumInfo<E>::count) {
      throw WireError(std::string("internal error: entered unreachable code: Invalid variant for ") +
                      EnumInfo<E>::name + ": " + std::to_string(index));
    }
    return static_cast<E>(index);
  }
  template <class W>
  static void write(W& w, E v) { w.template scalar<i32>(static_cast<i32>(v)); }
};

template <Record R>
struct Wire<R> {
  static R read(WireReader& r) {
    R out{};
    std::apply([&](auto&... f) { ((f = Wire<std::decay_t<decltype(f)>>::read(r)), ...); }, out.fields());
    return out;
  }
  template <class W>
  static void write(W& w, const R& v) {
    std::apply([&](const auto&... f) { (Wire<std::decay_t<decltype(f)>>::write(w, f), ...); }, v.fields());
  }
};

// Reads a whole argument list in order, then makes the end-of-message check.
template <class Tuple>
struct ArgsReader;
template <class... A>
struct ArgsReader<std::tuple<A...>> {
  static std::tuple<A...> read(WireReader& r) {
    // Braced init keeps left-to-right evaluation order.
    std::tuple<A...> args{Wire<A>::read(r)...};
    r.finish();
    return args;
  }
};

template <class W, class... A>
void write_args(W& w, const A&... args) {
  (Wire<A>::write(w, args), ...);
}

template <class T>
T decode(const std::uint8_t* data, std::size_t size) {
  WireReader r(data, size);
  return Wire<T>::read(r);
}

template <class T>
Bytes encode(const T& v) {
  WireWriter w;
  Wire<T>::write(w, v);
  return Bytes(w.data(), w.data() + w.size());
}

}  // namespace folvane::bridge
