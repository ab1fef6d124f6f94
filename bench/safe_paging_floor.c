/* The least a safe paging has to do, as the anchor of one paging: the input
 * and the configuration read once each, the page line put in a new file
 * beside the page file and renamed over it under the page file's locks, the
 * name checked, one line of transcript. No editor, no screen, no DOS.
 *
 *   safe_paging_floor [fsync|inplace] <input
 *
 * fsync also flushes the new file before the rename and the directory after
 * it; inplace cuts and writes the page file itself instead (the order a
 * paging took before it wrote a new file). Exit status 0, or the step that
 * failed. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  const int flush = argc > 1 && strcmp(argv[1], "fsync") == 0;
  const int inplace = argc > 1 && strcmp(argv[1], "inplace") == 0;
  char in[256], cfg[512], line[256], name[16], temp[32], said[64];
  ssize_t n = read(0, in, sizeof in - 1);
  int fd = open("oxvrnl.cfg", O_RDONLY | O_CLOEXEC);
  ssize_t m = fd < 0 ? -1 : read(fd, cfg, sizeof cfg - 1);
  if (n <= 0 || m <= 0 || close(fd) != 0) return 1;
  in[n] = cfg[m] = '\0';

  /* Input: the node number and the message, each ended by CR. The
   * configuration: the page directory ("NODES\") and the sender, CR LF. */
  char *message = strchr(in, '\r');
  char *sender = strchr(cfg, '\r');
  if (!message || !sender || sender[1] != '\n') return 2;
  *message++ = '\0';
  *sender = '\0';
  sender += 2;
  message[strcspn(message, "\r")] = '\0';
  sender[strcspn(sender, "\r")] = '\0';
  for (char *c = cfg; *c; ++c) if (*c == '\\') *c = '/';
  const int node = atoi(in);
  snprintf(name, sizeof name, "PAGE.%03d", node);
  const int length = snprintf(line, sizeof line, "%s says: %s\r\n", sender, message);

  /* An fsync needs a directory opened for reading, not only for paths. */
  int dir = open(cfg, (flush ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 3;
  int old = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (inplace ? O_CREAT : 0), 0666);
  struct flock lock = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
  if (old >= 0 && (flock(old, LOCK_EX | LOCK_NB) != 0 || fcntl(old, F_OFD_SETLK, &lock) != 0)) return 4;
  if (inplace) {
    if (old < 0 || ftruncate(old, 0) != 0 || write(old, line, length) != length) return 5;
  } else {
    /* The new file's name is unique by the random bytes the kernel hands
     * every process at its start: no system call to make one. */
    const unsigned char *r = (const unsigned char *)getauxval(AT_RANDOM);
    snprintf(temp, sizeof temp, ".%s.%02x%02x%02x%02x", name, r[0], r[1], r[2], r[3]);
    struct stat st, made;
    mode_t mode = 0644;
    if (old >= 0 && fstat(old, &st) == 0) mode = st.st_mode & 07777;
    int page = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (page < 0 || fchmod(page, mode) != 0 || write(page, line, length) != length) return 5;
    if (flush && fsync(page) != 0) return 6;
    if (fstat(page, &made) != 0 || renameat(dir, temp, dir, name) != 0) return 7;
    if (flush && fsync(dir) != 0) return 6;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != made.st_ino ||
        st.st_dev != made.st_dev || close(page) != 0)
      return 8;
  }
  if ((old >= 0 && close(old) != 0) || close(dir) != 0) return 9;
  const int said_length = snprintf(said, sizeof said, "\r\n** MESSAGE SENT TO NODE %d **\r\n", node);
  return write(1, said, said_length) == said_length ? 0 : 10;
}
