/*
 * Provides test buffers enclosed by inaccessible pages, so that an access just outside the usable
 * pages faults at once. GuardedPages maps the memory, and GuardedBlock lays out rows inside it
 * against one of the two guards. Bytes between rows can't fault, so they are poisoned and checked
 * by gapsIntact() instead. Random supplies the sample values.
 */
#include "support/guarded.h"

#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace oxavc::test {
namespace {

std::size_t pageSize() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return std::size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedPages::GuardedPages(std::size_t bytes) {
  const std::size_t page = pageSize();
  // Rounds up to whole pages, at least one: with 4096-byte pages, 5000 bytes become 8192 usable
  // and 16384 in total.
  usable_ = (bytes + page - 1) / page * page;
  if (usable_ == 0) usable_ = page;
  total_ = usable_ + 2 * page;
#ifdef _WIN32
  mapping_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
  if (!mapping_) std::abort();
  DWORD old;
  if (!VirtualProtect(mapping_ + page, usable_, PAGE_READWRITE, &old)) std::abort();
#else
  void* mapping = mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) std::abort();
  mapping_ = static_cast<std::uint8_t*>(mapping);
  if (mprotect(mapping_ + page, usable_, PROT_READ | PROT_WRITE) != 0) std::abort();
#endif
  begin_ = mapping_ + page;
}

void GuardedPages::setReadOnly(bool readOnly) {
#ifdef _WIN32
  DWORD old;
  if (!VirtualProtect(begin_, usable_, readOnly ? PAGE_READONLY : PAGE_READWRITE, &old)) std::abort();
#else
  if (mprotect(begin_, usable_, readOnly ? PROT_READ : PROT_READ | PROT_WRITE) != 0) std::abort();
#endif
}

GuardedPages::~GuardedPages() {
#ifdef _WIN32
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, total_);
#endif
}

GuardedBlock::GuardedBlock(int rowBytes, int rows, int step, Edge edge)
    : pages_((std::size_t(rows - 1) * std::size_t(std::abs(step)) + std::size_t(rowBytes))),
      rowBytes_(rowBytes),
      rows_(rows),
      step_(step) {
  // There must be at least one row, as rows - 1 is converted to an unsigned size. Rows of 6 bytes,
  // 3 of them at step -8, span 2 * 8 + 6 = 22 bytes; the origin is then low_ + 16 and the last row
  // begins at low_.
  span_ = std::size_t(rows - 1) * std::size_t(std::abs(step)) + std::size_t(rowBytes);
  low_ = edge == Edge::Start ? pages_.begin() : pages_.end() - span_;
  origin_ = step >= 0 ? low_ : low_ + std::size_t(rows - 1) * std::size_t(-step);
  poison();
}

void GuardedBlock::poison() { std::memset(low_, kPoison, span_); }

bool GuardedBlock::gapsIntact() const {
  // Marks the bytes that belong to rows, so what remains is padding, whichever way the step runs.
  std::vector<bool> inRow(span_, false);
  for (int y = 0; y < rows_; ++y)
    for (int x = 0; x < rowBytes_; ++x) inRow[std::size_t(row(y) + x - low_)] = true;
  for (std::size_t i = 0; i < span_; ++i)
    if (!inRow[i] && low_[i] != kPoison) return false;
  return true;
}

std::vector<std::uint8_t> GuardedBlock::bytes() const {
  std::vector<std::uint8_t> all;
  for (int y = 0; y < rows_; ++y) all.insert(all.end(), row(y), row(y) + rowBytes_);
  return all;
}

void GuardedBlock::setBytes(const std::vector<std::uint8_t>& bytes) {
  for (int y = 0; y < rows_; ++y) std::memcpy(row(y), bytes.data() + std::size_t(y) * rowBytes_, rowBytes_);
}

std::uint32_t Random::sample(Fill fill, int bits, int x, int y) {
  // Shifting a 32-bit one by 32 is undefined, hence the separate case.
  const std::uint32_t top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  switch (fill) {
    case Fill::Uniform: return std::uniform_int_distribution<std::uint32_t>(0, top)(engine_);
    case Fill::Extremes: return between(0, 1) ? top : 0;
    case Fill::Smooth: {
      // The base is drawn only at (0, 0), so a smooth picture has to begin there to get its own
      // brightness.
      if (x == 0 && y == 0) base_ = between(16, 240);
      const double scale = double(top) / 255.0;
      const int value = base_ + (x * 3 + y * 2) % 24 + between(-2, 2);
      // Clamping is done on the 8-bit scale before widening: 128 at 10 bits becomes 513.
      return std::uint32_t(std::min(std::max(value, 0), 255) * scale);
    }
  }
  return 0;
}

const char* nameOf(Fill fill) {
  switch (fill) {
    case Fill::Uniform: return "uniform";
    case Fill::Extremes: return "extremes";
    case Fill::Smooth: return "smooth";
  }
  return "?";
}

std::string describe(const Layout& layout) {
  return std::string(layout.upwards ? "negative step" : "positive step") + " padded by " +
         std::to_string(layout.padding) + ", against the guard at the " +
         (layout.edge == Edge::Start ? "start" : "end");
}

}  // namespace oxavc::test
