// The peer benchmark's second adapter for this engine: variables bound by reference through
// the public variable table (ZANVariableTable::bind), where the first adapter answers the
// value callback itself. The peer harness's zan-vs-peers.sh builds every header of
// bench/peers with the shared adapter, so both are measured in one run:
//
//   PIN_CPU=13 ../shared/peer-bench/zan-vs-peers.sh --benchmark_filter='(eval|parse)/'
//
// a, b and c are bound to the harness's own doubles, and s1 and s2 to its own std::strings
// (UTF-8), so a change of their values reaches the engine without a copy or a callback. The
// harness reads nothing but the result, so each evaluation is result-only
// (ZANVariableTable::evaluateFloat and evaluateBoolean): the values of the tree's other nodes
// are not kept. Expressions are written as for the callback adapter: And and Or for the
// logical operators, = for equality, single-quoted text; hypot and trig_pow use the math
// functions Sqrt, Sin and Cos and the power operator ^.
#pragma once

#include "zan_spelling.h"

#include <zan/ZANClient.h>

#include <QString>

#include <string>

namespace bench {

struct ZanBoundEngine {
  static constexpr const char* kName = "zan_bound";

  static const char* dialect(const Case& c) { return zanSpelling(c); }

  ZANVariableTable table;
  KoComPtr<IZANEngine> engine;
  KoComPtr<IZANParser> parser;
  unsigned char resultType = 0;
  std::string error;

  ZanBoundEngine() = default;
  ZanBoundEngine(const ZanBoundEngine&) = delete;
  ZanBoundEngine& operator=(const ZanBoundEngine&) = delete;
  ~ZanBoundEngine() { parser.Release(); }

  bool parse(const std::string& expr, Vars& v) {
    try {
      IZANEngine* raw = nullptr;
      OleCheck(_GetZANEngine(&raw));
      engine = KoComPtr<IZANEngine>(raw, true);
      parser = KoComPtr<IZANParser>(engine->createParser(), true);
      table.bind(QStringLiteral("a"), v.num[0]);
      table.bind(QStringLiteral("b"), v.num[1]);
      table.bind(QStringLiteral("c"), v.num[2]);
      table.bind(QStringLiteral("s1"), v.s1);
      table.bind(QStringLiteral("s2"), v.s2);
      table.setExpression(parser.get(), QString::fromStdString(expr));
      resultType = parser->resultDataType();
      if (resultType != ZANDataTypes::Boolean && resultType != ZANDataTypes::Float) {
        error = "unexpected result type " + std::to_string(int(resultType));
        return false;
      }
      return true;
    } catch (const KOLException& e) {
      error = e.message.toStdString() + " (position " + std::to_string(e.code) + ")";
      return false;
    }
  }

  double eval() {
    if (resultType == ZANDataTypes::Boolean)
      return table.evaluateBoolean(parser.get()) ? 1.0 : 0.0;
    return table.evaluateFloat(parser.get());
  }
};
BENCH_ENGINE(ZanBoundEngine)

}  // namespace bench
