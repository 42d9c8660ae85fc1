#pragma once
// The three program icons the user can choose from.
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace folvane::app {

namespace AppIconVariantNs {
Q_NAMESPACE
enum class AppIconVariant { Black, White, A4 };
Q_ENUM_NS(AppIconVariant)
}  // namespace AppIconVariantNs
using AppIconVariantNs::AppIconVariant;

struct AppIconVariantInfo {
  AppIconVariant variant;
  const char* name;  // sent on the appearance channel and stored
  const char* label;
  const char* description;
};

inline constexpr std::array<AppIconVariantInfo, 3> kAppIconVariants = {{
    {AppIconVariant::Black, "black", "Zwart", "Witte p op zwart · standaard"},
    {AppIconVariant::White, "white", "Wit", "Zwarte p op wit"},
    {AppIconVariant::A4, "a4", "A4-vel", "Zwarte p op een wit vel met omgevouwen hoek"},
}};

inline const AppIconVariantInfo& infoOf(AppIconVariant variant) {
  return kAppIconVariants[static_cast<std::size_t>(variant)];
}
inline QString nameOf(AppIconVariant variant) { return QString::fromLatin1(infoOf(variant).name); }

// The variant of exactly this name, or nothing.
inline std::optional<AppIconVariant> variantNamed(const QString& name) {
  for (const auto& info : kAppIconVariants) {
    if (name == QLatin1String(info.name)) return info.variant;
  }
  return std::nullopt;
}

}  // namespace folvane::app
