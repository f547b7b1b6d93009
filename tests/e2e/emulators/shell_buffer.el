;;; shell_buffer.el --- a run in Emacs's shell buffer, in batch mode  -*- lexical-binding: t -*-
;; SPDX-FileCopyrightText: 2026 The Vorka developers
;; SPDX-License-Identifier: MIT
;;
;; emacs --batch -Q -l shell_buffer.el, with VORKA_SHELL_COMMAND the command
;; line to send to the shell and VORKA_BUFFER_JSON the file to write. The
;; command prints BEGIN, runs the program and prints AFTER; the file gets
;; the buffer's lines from behind BEGIN to AFTER, each character's face, and
;; the face that the program's colours get in such a buffer. Emacs reads
;; nothing for a second after sending the command, so that the output, as a
;; user's shell usually gets it, comes in one piece: a reset that a carriage
;; return and then the next text take away shows. Slower output changes no
;; result of a correct program.
(require 'shell)
(require 'ansi-color)
(require 'json)

(defun vorka-face-at (position)
  (format "%S" (get-char-property position 'font-lock-face)))

(let* ((explicit-shell-file-name "/bin/sh")
       (command (getenv "VORKA_SHELL_COMMAND"))
       (out-file (getenv "VORKA_BUFFER_JSON"))
       (buffer (shell "*vorka*"))
       (process (get-buffer-process buffer))
       (deadline (+ (float-time) 10))
       (program-colours (ansi-color-apply "\e[37;40mx\e[0m")))
  (with-current-buffer buffer
    (comint-send-string process (concat command "\n"))
    (let ((hold-until (+ (float-time) 1)))
      (while (< (float-time) hold-until)))
    (while (and (< (float-time) deadline)
                (not (save-excursion
                       (goto-char (point-min))
                       (re-search-forward "^AFTER\n" nil t))))
      (accept-process-output process 0.1))
    (goto-char (point-min))
    (let ((lines nil) (faces nil))
      (when (and (search-forward "BEGIN\n" nil t)
                 (save-excursion (re-search-forward "^AFTER\n" nil t)))
        (while (not (looking-at "AFTER\n"))
          (let ((line-faces nil))
            (while (not (eolp))
              (push (vorka-face-at (point)) line-faces)
              (forward-char 1))
            (push (buffer-substring-no-properties (line-beginning-position) (point)) lines)
            (push (vconcat (nreverse line-faces)) faces)
            (forward-char 1)))
        (let ((line-faces nil))
          (while (not (eolp))
            (push (vorka-face-at (point)) line-faces)
            (forward-char 1))
          (push "AFTER" lines)
          (push (vconcat (nreverse line-faces)) faces)))
      (with-temp-file out-file
        (insert (json-encode
                 `((lines . ,(vconcat (nreverse lines)))
                   (faces . ,(vconcat (nreverse faces)))
                   (program_face . ,(format "%S" (get-text-property 0 'font-lock-face
                                                                    program-colours))))))))
    (set-process-query-on-exit-flag process nil)
    (kill-process process)))
