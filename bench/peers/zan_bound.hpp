// The peer benchmark's second adapter for this engine: variables bound by reference through
// the public variable table (ZANVariableTable::bind), where the first adapter answers the
// value callback itself. Both are measured in one run by handing the harness both headers:
//
//   P=../shared/peer-bench
//   OUT=/tmp/peer-bench EXTRA_ADAPTER="$P/adapters/zan.hpp $PWD/bench/peers/zan_bound.hpp" \
//   EXTRA_CXXFLAGS="-fPIC -I$PWD/include $(pkg-config --cflags Qt5Core)" \
//   EXTRA_LIBS="-L$PWD/build/lib -Wl,-rpath,$PWD/build/lib -lZANEngine $(pkg-config --libs Qt5Core)" \
//   SKIP=kseexpr $P/build.sh && PIN_CPU=3 OUT=/tmp/peer-bench $P/run.sh --benchmark_filter=eval/
//
// a, b and c are bound to the harness's own doubles, and s1 and s2 to its own std::strings (UTF-8),
// so a change of their values reaches the engine without a copy or a callback. Expressions are written as for the callback adapter: And for the logical and,
// = for equality, single-quoted text; hypot and trig_pow use the math functions Sqrt, Sin and
// Cos and the power operator ^.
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
  KoComPtr<IZANData> result;
  unsigned char resultType = 0;
  std::string error;

  ZanBoundEngine() = default;
  ZanBoundEngine(const ZanBoundEngine&) = delete;
  ZanBoundEngine& operator=(const ZanBoundEngine&) = delete;
  ~ZanBoundEngine() {
    result.Release();
    parser.Release();
  }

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
      result = KoComPtr<IZANData>(parser->result(), true);
      if (!result) {
        error = "no result value";
        return false;
      }
      return true;
    } catch (const KOLException& e) {
      error = e.message.toStdString() + " (position " + std::to_string(e.code) + ")";
      return false;
    }
  }

  double eval() {
    parser->evaluate(nullptr, nullptr, nullptr);
    switch (resultType) {
      case ZANDataTypes::Boolean:
        return result->asBoolean() ? 1.0 : 0.0;
      case ZANDataTypes::Integer:
        return result->asInteger();
      case ZANDataTypes::Int64:
        return double(result->asInt64());
      default:
        return result->asFloat();
    }
  }
};
BENCH_ENGINE(ZanBoundEngine)

}  // namespace bench
