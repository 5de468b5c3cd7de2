// The built-in table against the catalogue: the order of registration (which decides overload
// ties) and the class each row's factory creates.
#include "BuiltinTestSupport.h"

#include <iterator>

namespace {

// The catalogue's registration order.
const char* const catalogue[] = {
    "CZANPlusIOperator", "CZANPlusInt64Operator", "CZANPlusFOperator", "CZANMinusIOperator",
    "CZANMinusInt64Operator", "CZANMinusFOperator", "CZANAddDOperator", "CZANAddIOperator",
    "CZANAddInt64Operator", "CZANAddUInt64Operator", "CZANAddFOperator", "CZANAddBlobOperator",
    "CZANSubtractD2Operator", "CZANSubtractD1Operator", "CZANSubtractIOperator", "CZANSubtractInt64Operator",
    "CZANSubtractUInt64Operator", "CZANSubtractFOperator", "CZANMultiplyIOperator", "CZANMultiplyInt64Operator",
    "CZANMultiplyUInt64Operator", "CZANMultiplyFOperator", "CZANDivideIOperator", "CZANDivideInt64Operator",
    "CZANDivideUInt64Operator", "CZANDivideFOperator", "CZANModOperator", "CZANPercentOperator",
    "CZANEqualIOperator", "CZANEqualInt64Operator", "CZANEqualUInt64Operator", "CZANEqualFOperator",
    "CZANEqualSOperator", "CZANEqualBOperator", "CZANEqualDOperator", "CZANEqualNOperator",
    "CZANNotEqualIOperator", "CZANNotEqualInt64Operator", "CZANNotEqualUInt64Operator", "CZANNotEqualFOperator",
    "CZANNotEqualSOperator", "CZANNotEqualBOperator", "CZANNotEqualDOperator", "CZANNotEqualNOperator",
    "CZANGreaterThanIOperator", "CZANGreaterThanInt64Operator", "CZANGreaterThanUInt64Operator", "CZANGreaterThanFOperator",
    "CZANGreaterThanDOperator", "CZANGreaterThanSOperator", "CZANGreaterEqualIOperator", "CZANGreaterEqualInt64Operator",
    "CZANGreaterEqualUInt64Operator", "CZANGreaterEqualFOperator", "CZANGreaterEqualDOperator", "CZANGreaterEqualSOperator",
    "CZANLessThanIOperator", "CZANLessThanInt64Operator", "CZANLessThanUInt64Operator", "CZANLessThanFOperator",
    "CZANLessThanDOperator", "CZANLessThanSOperator", "CZANLessEqualIOperator", "CZANLessEqualInt64Operator",
    "CZANLessEqualUInt64Operator", "CZANLessEqualFOperator", "CZANLessEqualDOperator", "CZANLessEqualSOperator",
    "CZANInBOperator", "CZANInDOperator", "CZANInFOperator", "CZANInIOperator",
    "CZANInInt64Operator", "CZANInUInt64Operator", "CZANInSOperator", "CZANIsOperator",
    "CZANLikeOperator", "CZANDateTimeCustomFunc", "CZANTodayFunc", "CZANNowFunc",
    "CZANDateTimeOfFunc", "CZANDateOfFunc", "CZANYearOfFunc", "CZANMonthOfFunc",
    "CZANDayOfFunc", "CZANDayOfTheYearFunc", "CZANDayOfTheMonthFunc", "CZANDayOfTheWeekFunc",
    "CZANWeekOfFunc", "CZANDayOfWeekFunc", "CZANEncodeDateFunc", "CZANIncDateCustomFunc",
    "CZANIncYearFunc", "CZANIncMonthFunc", "CZANIncDayFunc", "CZANIncHourFunc",
    "CZANIncMinuteFunc", "CZANIncSecondFunc", "CZANStrToDateTimeFunc", "CZANDateTimeToStrFunc",
    "CZANDaysInAYearFunc", "CZANDaysInAMonthFunc", "CZANStartOfAMonthFunc", "CZANEndOfAMonthFunc",
    "CZANFormatDateTimeFunc", "CZANDateBetweenCustomFunc", "CZANMilliSecondsBetweenFunc", "CZANSecondsBetweenFunc",
    "CZANMinutesBetweenFunc", "CZANHoursBetweenFunc", "CZANWeeksBetweenFunc", "CZANDaysBetweenFunc",
    "CZANMonthsBetweenFunc", "CZANYearsBetweenFunc", "CZANWholeMonthCustomFunc", "CZANDaysBeforeWholeMonthFunc",
    "CZANDaysAfterWholeMonthFunc", "CZANWholeMonthBetweenFunc", "CZANListIFunc", "CZANListInt64Func",
    "CZANListUInt64Func", "CZANListFFunc", "CZANListSFunc", "CZANListBFunc",
    "CZANListDFunc", "CZANSubListIFunc", "CZANSubListInt64Func", "CZANSubListUInt64Func",
    "CZANSubListFFunc", "CZANSubListSFunc", "CZANSubListBFunc", "CZANSubListDFunc",
    "CZANGetListItemIFunc", "CZANGetListItemInt64Func", "CZANGetListItemUInt64Func", "CZANGetListItemFFunc",
    "CZANGetListItemSFunc", "CZANGetListItemBFunc", "CZANGetListItemDFunc", "CZANSortListIFunc",
    "CZANSortListInt64Func", "CZANSortListUInt64Func", "CZANSortListFFunc", "CZANSortListSFunc",
    "CZANSortListBFunc", "CZANSortListDFunc", "CZANAbsListIFunc", "CZANAbsListInt64Func",
    "CZANAbsListUInt64Func", "CZANAbsListFFunc", "CZANToOperator", "CZANIsUniqueListIFunc",
    "CZANIsUniqueListInt64Func", "CZANIsUniqueListUInt64Func", "CZANIsUniqueListFFunc", "CZANIsUniqueListSFunc",
    "CZANIsUniqueListBFunc", "CZANIsUniqueListDFunc", "CZANRemoveListItemBFunc", "CZANRemoveListItemIFunc",
    "CZANRemoveListItemFFunc", "CZANRemoveListItemInt64Func", "CZANRemoveListItemUInt64Func", "CZANRemoveListItemDFunc",
    "CZANRemoveListItemSFunc", "CZANDistinctListBFunc", "CZANDistinctListFFunc", "CZANDistinctListDFunc",
    "CZANDistinctListIFunc", "CZANDistinctListInt64Func", "CZANDistinctListUInt64Func", "CZANDistinctListSFunc",
    "CZANIIFIFunc", "CZANIIFInt64Func", "CZANIIFUInt64Func", "CZANIIFFFunc",
    "CZANIIFSFunc", "CZANIIFBlobFunc", "CZANIIFBFunc", "CZANIIFDFunc",
    "CZANIIFListIFunc", "CZANIIFListInt64Func", "CZANIIFListUInt64Func", "CZANIIFListFFunc",
    "CZANIIFListDFunc", "CZANIIFListSFunc", "CZANIIFListBlobFunc", "CZANIIFListBFunc",
    "CZANCaseIIFunc", "CZANCaseFIFunc", "CZANCaseSIFunc", "CZANCaseBIFunc",
    "CZANCaseDIFunc", "CZANCaseInt64Int64Func", "CZANCaseFInt64Func", "CZANCaseSInt64Func",
    "CZANCaseBInt64Func", "CZANCaseDInt64Func", "CZANCaseUInt64UInt64Func", "CZANCaseFUInt64Func",
    "CZANCaseSUInt64Func", "CZANCaseBUInt64Func", "CZANCaseDUInt64Func", "CZANCaseIFFunc",
    "CZANCaseInt64FFunc", "CZANCaseUInt64FFunc", "CZANCaseFFFunc", "CZANCaseSFFunc",
    "CZANCaseBFFunc", "CZANCaseDFFunc", "CZANCaseIDFunc", "CZANCaseInt64DFunc",
    "CZANCaseUInt64DFunc", "CZANCaseFDFunc", "CZANCaseSDFunc", "CZANCaseBDFunc",
    "CZANCaseDDFunc", "CZANCaseISFunc", "CZANCaseInt64SFunc", "CZANCaseUInt64SFunc",
    "CZANCaseFSFunc", "CZANCaseSSFunc", "CZANCaseBSFunc", "CZANCaseDSFunc",
    "CZANCaseIBlobFunc", "CZANCaseInt64BlobFunc", "CZANCaseUInt64BlobFunc", "CZANCaseFBlobFunc",
    "CZANCaseSBlobFunc", "CZANCaseBBlobFunc", "CZANCaseDBlobFunc", "CZANCaseIBFunc",
    "CZANCaseInt64BFunc", "CZANCaseUInt64BFunc", "CZANCaseFBFunc", "CZANCaseSBFunc",
    "CZANCaseBBFunc", "CZANCaseDBFunc", "CZANIsSubStrFunc", "CZANContainTextFunc",
    "CZANNullOrEqualIFunc", "CZANNullOrEqualInt64Func", "CZANNullOrEqualUInt64Func", "CZANNullOrEqualBFunc",
    "CZANNullOrEqualFFunc", "CZANNullOrEqualDFunc", "CZANNullOrEqualSFunc", "CZANNullOrNotEqualBFunc",
    "CZANNullOrNotEqualDFunc", "CZANNullOrNotEqualFFunc", "CZANNullOrNotEqualIFunc", "CZANNullOrNotEqualInt64Func",
    "CZANNullOrNotEqualUInt64Func", "CZANNullOrNotEqualSFunc", "CZANNullOrGreaterThanIFunc", "CZANNullOrGreaterThanInt64Func",
    "CZANNullOrGreaterThanUInt64Func", "CZANNullOrGreaterThanFFunc", "CZANNullOrGreaterThanDFunc", "CZANNullOrGreaterEqualDFunc",
    "CZANNullOrGreaterEqualFFunc", "CZANNullOrGreaterEqualIFunc", "CZANNullOrGreaterEqualInt64Func", "CZANNullOrGreaterEqualUInt64Func",
    "CZANNullOrLessThanDFunc", "CZANNullOrLessThanFFunc", "CZANNullOrLessThanIFunc", "CZANNullOrLessThanInt64Func",
    "CZANNullOrLessThanUInt64Func", "CZANNullOrLessEqualDFunc", "CZANNullOrLessEqualFFunc", "CZANNullOrLessEqualIFunc",
    "CZANNullOrLessEqualInt64Func", "CZANNullOrLessEqualUInt64Func", "CZANNullOrInListFunc", "CZANNullOrInListIFunc",
    "CZANNullOrInListInt64Func", "CZANNullOrInListUInt64Func", "CZANNullOrInListBFunc", "CZANNullOrInListFFunc",
    "CZANNullOrInListSFunc", "CZANNullOrInListDFunc", "CZANNullOrNotInListFunc", "CZANNullOrNotInListBFunc",
    "CZANNullOrNotInListDFunc", "CZANNullOrNotInListFFunc", "CZANNullOrNotInListIFunc", "CZANNullOrNotInListInt64Func",
    "CZANNullOrNotInListUInt64Func", "CZANNullOrNotInListSFunc", "CZANNullOrIncludeFunc", "CZANNullOrIncludeBFunc",
    "CZANNullOrIncludeDFunc", "CZANNullOrIncludeFFunc", "CZANNullOrIncludeIFunc", "CZANNullOrIncludeInt64Func",
    "CZANNullOrIncludeUInt64Func", "CZANNullOrIncludeSFunc", "CZANNullOrNotIncludeFunc", "CZANNullOrNotIncludeBFunc",
    "CZANNullOrNotIncludeDFunc", "CZANNullOrNotIncludeFFunc", "CZANNullOrNotIncludeIFunc", "CZANNullOrNotIncludeInt64Func",
    "CZANNullOrNotIncludeUInt64Func", "CZANNullOrNotIncludeSFunc", "CZANNullOrIsSubStrFunc", "CZANNullOrContainTextFunc",
    "CZANAndOperator", "CZANOrOperator", "CZANNotOperator", "CZANXorOperator",
    "CZANAbsFFunc", "CZANAbsIFunc", "CZANAbsInt64Func", "CZANAbsUInt64Func",
    "CZANExpFunc", "CZANLnFunc", "CZANLogFunc", "CZANLgFunc",
    "CZANFracFunc", "CZANIntFunc", "CZANInt64Func", "CZANUInt64Func",
    "CZANCeilFunc", "CZANCeilInt64Func", "CZANCeilUInt64Func", "CZANFloorFunc",
    "CZANFloorInt64Func", "CZANFloorUInt64Func", "CZANRoundFunc", "CZANInt64RoundFunc",
    "CZANUInt64RoundFunc", "CZANFRoundFunc", "CZANSqrFunc", "CZANSqrtFunc",
    "CZANTruncFunc", "CZANSinFunc", "CZANCosFunc", "CZANTanFunc",
    "CZANArcSinFunc", "CZANArcCosFunc", "CZANArcTanFunc", "CZANSindFunc",
    "CZANCosdFunc", "CZANTandFunc", "CZANArcSindFunc", "CZANArcCosdFunc",
    "CZANArcTandFunc", "CZANPiFunc", "CZANRadToDegFunc", "CZANDegToRadFunc",
    "CZANRandomIFunc", "CZANRandomInt64Func", "CZANRandomUInt64Func", "CZANRandomFFunc",
    "CZANRandomRangeFunc", "CZANPowerOperator", "CZANBitAndOperator", "CZANBitOrOperator",
    "CZANBitXorOperator", "CZANBitNotOperator", "CZANBitShlOperator", "CZANBitShrOperator",
    "CZAN64BitAndOperator", "CZAN64BitOrOperator", "CZAN64BitXorOperator", "CZAN64BitNotOperator",
    "CZAN64BitShlOperator", "CZAN64BitShrOperator", "CZANIsNullFunc", "CZANIsInvalidFunc",
    "CZANIntegerCastFunc", "CZANInt64CastFunc", "CZANUInt64CastFunc", "CZANFloatCastFunc",
    "CZANStringCastFunc", "CZANBooleanCastFunc", "CZANDateTimeCastFunc", "CZANDummyFunc",
    "CZANCoalesceIFunc", "CZANCoalesceInt64Func", "CZANCoalesceUInt64Func", "CZANCoalesceFFunc",
    "CZANCoalesceSFunc", "CZANCoalesceBFunc", "CZANCoalesceDFunc", "CZANCastIntegerFunc",
    "CZANCastInt64Func", "CZANCastUInt64Func", "CZANCastFloatFunc", "CZANCastStringFunc",
    "CZANCastBooleanFunc", "CZANCastDateTimeFunc", "CZANSumStatFFunc", "CZANAverageStatFunc",
    "CZANMaxStatFFunc", "CZANMinStatFFunc", "CZANCountStatFunc", "CZANSumStatIFunc",
    "CZANMaxStatIFunc", "CZANMinStatIFunc", "CZANSumStatInt64Func", "CZANMaxStatInt64Func",
    "CZANMinStatInt64Func", "CZANSumStatUInt64Func", "CZANMaxStatUInt64Func", "CZANMinStatUInt64Func",
    "CZANConcatOperator", "CZANUpperCaseFunc", "CZANLowerCaseFunc", "CZANTrimLeftFunc",
    "CZANTrimRightFunc", "CZANTrimFunc", "CZANCopyFunc", "CZANReverseFunc",
    "CZANReplaceFunc", "CZANRegExprReplaceFunc", "CZANPosFunc", "CZANLengthFunc",
    "CZANIntToStrFunc", "CZANFloatToStrFunc", "CZANStrToIntFunc", "CZANStrToFloatFunc",
    "CZANSameTextFunc", "CZANOrdFunc", "CZANChrFunc", "CZANFormatFloatFunc",
    "CZANFormatDateTimeFunc2", "CZANCHNNumFunc", "CZANCHNDateTimeFunc", "CZANRMBNumFunc",
    "CZANIsIntegerFunc", "CZANIsNumericFunc", "CZANConcatFunc", "CZANConcatExFunc",
    "CZANGetHZPYFunc", "CZANExtractNumericFunc", "CZANAnsiStrToUniStrFunc", "CZANUniStrToAnsiStrFunc",
    "CZANRandomRangeInt64Func", "CZANRandomRangeUInt64Func", "CZANInt64TruncFunc", "CZANUInt64TruncFunc",
    "CZANStrToInt64Func", "CZANInt64ToStrFunc", "CZANStrToUInt64Func", "CZANUInt64ToStrFunc",
};
// Both sides are compile-time constants, so a row added to the table without a name here, or a
// name without a row, stops the build instead of failing a run. The loop in the first test relies
// on this: it uses one index for both arrays and takes its bound from zanBuiltinFactoryCount,
// which must not run past the end of catalogue. Only the number of entries is compared. Two names
// swapped with each other, or one misspelt, still compile and are left for the string comparison
// below.
static_assert(std::size(catalogue) == zanBuiltinFactoryCount, "one name per built-in");

// Walks both arrays in step and compares the class names as text. The check is an EXPECT, so the
// loop goes on after a mismatch and one run reports all the positions that differ. A row inserted
// in the middle on one side only, with another dropped later so that the counts still agree,
// shifts what lies between; the first reported position is then the place to look. Just the names
// are compared here. What the factory beside a name creates is the subject of the next test.
TEST(BuiltinTableTest, RowsFollowTheCatalogueOrder)
{
    // Bound by reference, so the rows read here are the ones zanBuiltinFactories() hands out and
    // not a copy. The subscript is zero-based, while the failure message adds one to it. Index 0,
    // CZANPlusIOperator, is thus reported as position 1, and index 370, CZANIsNullFunc, as
    // position 371. The metadata test in ZANCastTest.cpp counts positions in the same one-based
    // way and subtracts one before it reads a row, so a number reported here can be looked up
    // there directly.
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    for (int i = 0; i < zanBuiltinFactoryCount; ++i)
        EXPECT_STREQ(table[i].className, catalogue[i]) << "position " << i + 1;
}

// Every factory makes a registrable object, and every object of a class with a name in the
// table answers that name's kind: functions at function rows, operators at operator rows.
TEST(BuiltinTableTest, FactoriesMakeTheirKindOfObject)
{
    // Visits the rows in table order without needing an index, since what is checked here depends
    // on one row at a time and not on its neighbours. The position is therefore not at hand for a
    // failure message, and the class name has to identify the row instead.
    for (const ZANBuiltinFactory& row : zanBuiltinFactories()) {
        // Adds the class name to failures reported until the end of this pass of the loop. The
        // checks below print only pointers and booleans, which look the same for hundreds of rows,
        // so without this line a failure would not tell which row it came from.
        SCOPED_TRACE(row.className);
        // An ASSERT and not an EXPECT, because the next line calls through this pointer and a null
        // one would crash the whole test program. ASSERT returns from the test function on
        // failure, so the first row without a factory also ends the check of the rows after it.
        // Once that row is repaired, a further run may show others.
        ASSERT_TRUE(row.factory);
        // One object is created per row and held by the smart pointer for this pass of the loop
        // only, so no object is shared between rows. Nothing is parsed and no parameters are bound
        // before the object is questioned. A class in the table must therefore be constructible
        // through its factory alone and be able to answer funcType() in that bare state.
        KoComPtr<CZANFunctionBase> made(row.factory->createFunction());
        // Tests the created object apart from the factory, so that a factory which exists but
        // returns nothing is told from a row that has none. It also has to come before made is
        // dereferenced two lines down, and like the check above it ends the test when it fails.
        ASSERT_TRUE(made);
        // The kind is read from the suffix of the class name, with case respected:
        // CZANPlusIOperator and CZANToOperator give true, CZANTodayFunc gives false. The test is
        // for "Operator" and not for "Func" because CZANFormatDateTimeFunc2 ends in neither and
        // has to count as a function. A new operator class whose name lacks the suffix would be
        // taken for a function here and fail the next line, so the naming is part of what this
        // test fixes.
        const bool isOperator = QByteArray(row.className).endsWith("Operator");
        // Two booleans are compared, so the check works both ways: an operator class that answers
        // ftFunction fails, and so does a function class that answers another kind. For
        // CZANTodayFunc both sides must be false, for CZANPlusIOperator both true. Any kind other
        // than ftFunction satisfies an operator row, so the different operator kinds are not told
        // apart here, and a class that reports the wrong one of them still passes.
        EXPECT_EQ(made->funcType() != ftFunction, isOperator);
    }
}

} // namespace
