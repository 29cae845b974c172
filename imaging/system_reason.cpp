/*
 * Translates system error numbers into Chinese text for the user, from a fixed table with the
 * standard library's message as fallback.
 */
#include "imaging/file_io.h"

#include <cerrno>

namespace visage {
namespace {

struct Reason {
  int number;
  const char* text;
};

// The reasons a user meets reading a picture or saving portraits.
constexpr Reason kReasons[] = {
    {ENOENT, "文件或文件夹不存在"},
    {EACCES, "没有权限"},
    {EPERM, "操作不被允许"},
    {ENOTDIR, "路径中有一项不是文件夹"},
    {EISDIR, "这是一个文件夹"},
    {ENOSPC, "磁盘已满"},
#ifdef EDQUOT
    {EDQUOT, "超出磁盘配额"},
#endif
    {EROFS, "只读文件系统"},
    {EEXIST, "文件已存在"},
    {EIO, "读写设备出错"},
    {ENAMETOOLONG, "文件名太长"},
#ifdef ELOOP
    {ELOOP, "符号链接层数过多"},
#endif
    {EMFILE, "打开的文件过多"},
    {ENFILE, "系统打开的文件过多"},
    {ENOMEM, "内存不足"},
    {EBUSY, "文件正被其他程序使用"},
    {EXDEV, "不能跨磁盘移动文件"},
#ifdef ETXTBSY
    {ETXTBSY, "文件正在被使用"},
#endif
    {EFBIG, "文件太大"},
    {EINVAL, "参数无效"},
};

}  // namespace

// Searches the table in order; a number without an entry gets the generic category's message with
// the number appended, so 9999 ends in （错误 9999）.
std::string SystemReason(int errorNumber) {
  for (const Reason& reason : kReasons)
    if (reason.number == errorNumber) return reason.text;
  return std::generic_category().message(errorNumber) + "（错误 " + std::to_string(errorNumber) +
         "）";
}

std::string SystemReason(const std::error_code& error) {
  // Only values of these two categories are looked up by number; elsewhere the same number can
  // mean something else, so that category's own message is kept.
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return SystemReason(error.value());
  return error.message();
}

}  // namespace visage
