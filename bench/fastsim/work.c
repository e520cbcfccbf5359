/* The real-work programs of fsbench work in C, for qemu-x86_64 at -O0:
 *   work sort ROUNDS   fill 64 words by xorshift, sort them by insertion
 *   work crc ROUNDS    the reflected CRC-32 of 256 bytes, bit by bit
 * The same algorithms and data sizes as the KZ programs, round for round. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static int32_t table[64];
static uint8_t bytes[256 + 4];

static void Sort(long rounds) {
  uint32_t x = 0x12345678u;
  for (long r = 0; r < rounds; ++r) {
    for (int k = 0; k < 64; ++k) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      table[k] = (int32_t)x;
    }
    for (int i = 1; i < 64; ++i) {
      int32_t key = table[i];
      int j = i;
      while (j > 0 && table[j - 1] > key) {
        table[j] = table[j - 1];
        --j;
      }
      table[j] = key;
    }
  }
}

static void Crc(long rounds) {
  for (long r = 0; r < rounds; ++r) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int k = 0; k < 256; ++k) {
      crc ^= bytes[k];
      for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    memcpy(bytes + 256, &crc, 4);
  }
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long rounds = atol(argv[2]);
  if (strcmp(argv[1], "sort") == 0) Sort(rounds);
  else if (strcmp(argv[1], "crc") == 0) Crc(rounds);
  else return 2;
  return 0;
}
