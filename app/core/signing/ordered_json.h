#pragma once
// JSON values whose object members keep the order they were added in, and
// their compact text. The signing server's manifests are compared byte for
// byte, so keys stay in the order written and numbers keep their kind: an
// integer has no fraction, a real number always has one.
#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace folvane::app {

class OrderedJson {
 public:
  using Members = std::vector<std::pair<QString, OrderedJson>>;
  using Elements = std::vector<OrderedJson>;

  OrderedJson() = default;  // null
  OrderedJson(bool value) : _value(value) {}
  OrderedJson(int value) : _value(static_cast<qint64>(value)) {}
  OrderedJson(qint64 value) : _value(value) {}
  OrderedJson(double value) : _value(value) {}
  OrderedJson(const QString& value) : _value(value) {}
  OrderedJson(const char* utf8) : _value(QString::fromUtf8(utf8)) {}

  static OrderedJson object() { return OrderedJson(Members{}); }
  static OrderedJson array() { return OrderedJson(Elements{}); }

  // Appends a member to an object.
  OrderedJson& add(const QString& key, OrderedJson value);
  // Appends an element to an array.
  OrderedJson& append(OrderedJson value);

  bool isObject() const { return std::holds_alternative<Members>(_value); }
  bool isArray() const { return std::holds_alternative<Elements>(_value); }
  const Members& members() const { return std::get<Members>(_value); }
  const Elements& elements() const { return std::get<Elements>(_value); }
  // The member under `key`, or null when there is none (objects only).
  const OrderedJson* find(const QString& key) const;
  bool operator==(const OrderedJson& other) const { return _value == other._value; }

  // Compact JSON in UTF-8: no white space; strings escape only the quote,
  // the backslash and control characters, other characters stay as they are.
  QByteArray compact() const;

 private:
  explicit OrderedJson(Members members) : _value(std::move(members)) {}
  explicit OrderedJson(Elements elements) : _value(std::move(elements)) {}
  void write(QByteArray& out) const;

  std::variant<std::monostate, bool, qint64, double, QString, Elements, Members> _value;
};

// A real number in the shortest text that reads back to the same value,
// without exponent and always with a fractional part ("0.0", "0.4663").
QByteArray realNumberText(double value);

}  // namespace folvane::app
