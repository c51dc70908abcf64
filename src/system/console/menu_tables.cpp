// The menu tables, byte for byte in the code page. Literals are split where a hex escape is
// followed by a letter that would otherwise extend it.
#include "system/console/menu.h"

namespace sys {

// The byte strings are split by hand where a hex escape must end.
// clang-format off

// "Chọn mệnh lệnh, nhấn chữ trong ngoặc đơn, nhấn <Enter> hay <Escape>"
const char TT[] =
    "Ch\xa5n m\x9bnh l\x9bnh, nh\x86n ch\xbb trong ngo\x90" "c @\xacn, nh\x86n <Enter> hay <Escape>";

// Main menu.
const char TC0[] =
    "[T/C]     (^)i\x98u_Ch\x9enh    Ch\xb7\xacng_(T)r\x9dnh    (B)\x82n_Tin    (C)h\x84y    (N)g\xb7ng";
const char TC1[] = "DTBCN";
const char TC2[] =
    "^i\x98u_Ch\x9enh : Thay @\xa9i c\x80" "c @\x90" "c t\x9cnh chung c\xb4" "a KOVANE";
const char TC3[] =
    "Ch\xb7\xacng_Tr\x9dnh : Thay @\xa9i c\x80" "c @\x90" "c t\x9cnh li\x96n quan @\x97n ch\xb7\xacng tr\x9dnh";
const char TC4[] = "B\x82n_Tin : Thay @\xa9i trong b\x82n tin";
const char TC5[] = "Ch\x84y : B\x8ct @\x87u @\xa5" "c b\x82n tin";
const char TC6[] = "Ng\xb7ng : Ch\x86m d\xb8t KOVANE, tr\xaf v\x98 DOS";

// Programme menu.
const char CT0[] = "[C/T]    (M)\xaf      (L)i\x9bt_K\x96";
const char CT1[] = "ML";
const char CT2[] = "M\xaf : M\xaf b\x82n tin m\xadi";
const char CT3[] =
    "Li\x9bt_K\x96 : Li\x9bt k\x96 c\x80" "c ch\xb7\xacng tr\x9dnh tr\x96n d\x9f" "a v\x81 n\xabi dung ch\xb7\xacng tr\x9dnh";

// Settings menu.
const char DC0[] =
    "[D/C]    (T)\xa7" "c_^\xab   (M)\x81u_S\x8c" "c   (P)h\xa1ng_^\x84i   (G)i\xbb    (^)\xa5" "c";
const char DC1[] = "TMPGD";
const char DC2[] = "T\xa7" "c_^\xab : T\x8bng gi\x82m th\xaei gian @\xa5" "c m\xaai trang";
const char DC3[] = "M\x81u_S\x8c" "c : ^\xa9i m\x81u c\xb4" "a n\x98n v\x81 ch\xbb";
const char DC4[] = "Ph\xa1ng_^\x84i : ^\xa9i @\xab ph\xa1ng @\x84i c\xb4" "a ch\xbb (t\xb9 1 @\x97n 8)";
const char DC5[] = "Gi\xbb : Gi\xbb c\x80" "c @\x90" "c t\x9cnh hi\x9bn th\xaei tr\x96n d\x9f" "a";
const char DC6[] = "^\xa5" "c : ^\xa5" "c l\x84i c\x80" "c @\x90" "c t\x9cnh @ang gi\xbb tr\x96n d\x9f" "a";

static_assert(sizeof TT - 1 == 67 && sizeof TC0 - 1 == 74 && sizeof CT0 - 1 == 28 &&
              sizeof DC0 - 1 == 60);

const char* const TC[7] = {TC0, TC1, TC2, TC3, TC4, TC5, TC6};
const char* const CT[4] = {CT0, CT1, CT2, CT3};
const char* const DC[7] = {DC0, DC1, DC2, DC3, DC4, DC5, DC6};
// clang-format on

}  // namespace sys
