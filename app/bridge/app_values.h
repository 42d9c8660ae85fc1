// How the application's values meet the wire types of the function table.
//
// Arguments: a typed call passes Qt values (QString, QByteArray, QList,
// QStringList, std::optional, plain numbers) or the shared records; putArg
// writes each as the wire type the table names, narrowing numbers as the
// wire needs (low 32 bits, nearest float).
//
// Results: top-level byte strings arrive as QByteArray and lists as QList;
// records are the shared records themselves.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <iterator>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/argument_buffer.h"
#include "bridge/narrowing.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::app::wire {

using namespace folvane::bridge;

template <class T>
inline constexpr bool kIsBlockElement = std::is_same_v<T, std::uint8_t> || std::is_same_v<T, u32> ||
                                        std::is_same_v<T, f32>;

// ---------------------------------------------------------------- results

template <class T>
struct AppResult {
  using type = T;
  static T read(WireReader& r) { return Wire<T>::read(r); }
};

template <>
struct AppResult<Unit> {
  using type = void;
  static void read(WireReader&) {}
};

template <>
struct AppResult<Bytes> {
  using type = QByteArray;
  static QByteArray read(WireReader& r) {
    const std::size_t n = r.count();
    const auto* p = reinterpret_cast<const char*>(r.take(n));
    return QByteArray(p, static_cast<qsizetype>(n));
  }
};

template <class T>
  requires(!kIsBlockElement<T>)
struct AppResult<List<T>> {
  using type = QList<typename AppResult<T>::type>;
  static type read(WireReader& r) {
    const std::size_t n = r.count();
    type out;
    out.reserve(static_cast<qsizetype>(std::min(n, r.remaining())));
    for (std::size_t i = 0; i < n; ++i) out.append(AppResult<T>::read(r));
    return out;
  }
};

template <class T>
struct AppResult<Opt<T>> {
  using type = std::optional<typename AppResult<T>::type>;
  static type read(WireReader& r) {
    if (!r.boolean()) return std::nullopt;
    return AppResult<T>::read(r);
  }
};

template <class T>
using AppResultT = typename AppResult<T>::type;

// -------------------------------------------------------------- arguments

template <class WireT>
struct PutArg {
  // The wire type itself: the shared codec writes it.
  static void put(ArgumentBuffer& b, const WireT& v) { Wire<WireT>::write(b, v); }
};

template <>
struct PutArg<Str> {
  static void put(ArgumentBuffer& b, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    b.string(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  }
};

template <>
struct PutArg<Bytes> {
  static void put(ArgumentBuffer& b, const QByteArray& bytes) {
    b.count(static_cast<std::size_t>(bytes.size()));
    b.raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  static void put(ArgumentBuffer& b, const Bytes& bytes) { Wire<Bytes>::write(b, bytes); }
};

// A byte list the core reads in place: written like Bytes.
template <>
struct PutArg<ByteView> {
  static void put(ArgumentBuffer& b, const QByteArray& bytes) { PutArg<Bytes>::put(b, bytes); }
  static void put(ArgumentBuffer& b, const Bytes& bytes) { PutArg<Bytes>::put(b, bytes); }
};

template <>
struct PutArg<u32> {
  template <std::integral I>
    requires(!std::is_same_v<I, bool>)
  static void put(ArgumentBuffer& b, I v) {
    b.scalar<u32>(lowBits32(v));
  }
};

template <>
struct PutArg<f32> {
  template <class R>
    requires(std::is_arithmetic_v<R> && !std::is_same_v<R, bool>)
  static void put(ArgumentBuffer& b, R v) {
    b.scalar<f32>(narrowF32(static_cast<double>(v)));
  }
};

// Lists of u32 or f32 travel as one block of raw elements.
template <class T>
  requires(std::is_same_v<T, u32> || std::is_same_v<T, f32>)
struct PutArg<List<T>> {
  template <class Range>
  static void put(ArgumentBuffer& b, const Range& values) {
    List<T> block;
    block.reserve(static_cast<std::size_t>(std::size(values)));
    for (const auto& v : values) {
      if constexpr (std::is_same_v<T, u32>) block.push_back(lowBits32(v));
      else block.push_back(narrowF32(static_cast<double>(v)));
    }
    Wire<List<T>>::write(b, block);
  }
};

template <class T>
  requires(!kIsBlockElement<T>)
struct PutArg<List<T>> {
  template <class Range>
  static void put(ArgumentBuffer& b, const Range& values) {
    b.count(static_cast<std::size_t>(std::size(values)));
    for (const auto& v : values) PutArg<T>::put(b, v);
  }
};

template <class T>
struct PutArg<Opt<T>> {
  static void put(ArgumentBuffer& b, std::nullopt_t) { b.boolean(false); }
  template <class V>
  static void put(ArgumentBuffer& b, const std::optional<V>& v) {
    b.boolean(v.has_value());
    if (v) PutArg<T>::put(b, *v);
  }
};

// Writes the arguments of one call in table order.
template <class Args, std::size_t... I, class... A>
void putArgs(ArgumentBuffer& b, std::index_sequence<I...>, const A&... args) {
  (PutArg<std::tuple_element_t<I, Args>>::put(b, args), ...);
}

template <class Args, class... A>
void putArgs(ArgumentBuffer& b, const A&... args) {
  static_assert(sizeof...(A) == std::tuple_size_v<Args>, "argument count differs from the function table");
  putArgs<Args>(b, std::index_sequence_for<A...>{}, args...);
}

}  // namespace folvane::app::wire
