// The console's prompts and messages, byte for byte in the code page (the Vietnamese beside
// each in UTF-8). A 7 at the end sounds the bell.
#pragma once

namespace sys {

// The byte strings are split by hand where a hex escape must end.
// clang-format off

// "Cho biết Thời gian chờ (tính bằng 1/10 giây): "
inline constexpr char kPageTimePrompt[] =
    "Cho bi\x97t Th\xaei gian ch\xae (t\x9cnh b\x8dng 1/10 gi\x85y): ";
// "Cho màu Nền:"
inline constexpr char kBackgroundPrompt[] = "Cho m\x81u N\x98n:";
// "Cho màu Chữ:"
inline constexpr char kTextColourPrompt[] = "Cho m\x81u Ch\xbb:";
// "Cho biết Độ Phóng-đại (1-8): "
inline constexpr char kMagnificationPrompt[] = "Cho bi\x97t ^\xab Ph\xa1ng-@\x84i (1-8): ";
// "Độ phóng đại ngoài mức cho phép!"
inline constexpr char kMagnificationRefused[] =
    "^\xab ph\xa1ng @\x84i ngo\x81i m\xb8" "c cho ph\x91p!\x07";
inline constexpr char kSettingsNamePrompt[] = "Ten ho so de giu Dac Tinh: ";
// "Không mở được hồ sơ"
inline constexpr char kCannotCreate[] = "Kh\xa6ng m\xaf @\xb7\xb1" "c h\xa8 s\xac\x07";
// "Không mở được hồ sơ %s"
inline constexpr char kCannotOpenNamed[] = "Kh\xa6ng m\xaf @\xb7\xb1" "c h\xa8 s\xac %s\x07";
// "Cho biết Tên Chương-trình: "
inline constexpr char kProgrammePrompt[] = "Cho bi\x97t T\x96n Ch\xb7\xacng-tr\x9dnh: ";
// "Cho tên tong quat muon tim (ke ca Dia/Ngan): "
inline constexpr char kPatternPrompt[] = "Cho t\x96n tong quat muon tim (ke ca Dia/Ngan): ";
// "Không đọc được chương trình. Nhấn bất cứ nút nào"
inline constexpr char kCannotReadProgramme[] =
    "Kh\xa6ng @\xa5" "c @\xb7\xb1" "c ch\xb7\xacng tr\x9dnh. Nh\x86n b\x86t c\xb8 n\xb2t n\x81o";
// "Nhấn Trắng (SPACE) để tới bản tin sau, ENTER để chọn"
inline constexpr char kBrowsePrompt[] =
    "Nh\x86n Tr\x8cng (SPACE) @\x99 t\xadi b\x82n tin sau, ENTER @\x99 ch\xa5n";
// "Hết chương trình. Nhấn ENTER để trở về Thực Đơn chính"
inline constexpr char kProgrammeEnd[] =
    "H\x97t ch\xb7\xacng tr\x9dnh. Nh\x86n ENTER @\x99 tr\xaf v\x98 Th\xbc" "c ^\xacn ch\x9cnh";
inline constexpr char kMoreToCome[] = "(Con tiep...)";
// clang-format on

}  // namespace sys
