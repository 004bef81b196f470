;;; osklet.el --- Eiffel layout checks with osklet  -*- lexical-binding: t -*-

;; Copyright (c) 2026 the vantrel and osklet authors
;; SPDX-License-Identifier: MIT
;; Package-Requires: ((emacs "28.1"))
;; Keywords: languages, tools

;;; Commentary:

;; osklet reports misplaced tabs and double spaces, at byte columns with a
;; tab as one column; Emacs counts characters.  This package puts each
;; report on the character it means, also after multibyte text:
;;
;; (require 'osklet) is the whole set-up:
;;
;; - `.e' files open in the Eiffel mode installed, or where there is none
;;   in `osklet-eiffel-mode', a minimal mode of this package (comments
;;   start at "--"); in either, the Flymake check is on.
;; - `osklet-flymake', that Flymake backend, checks the buffer's text as
;;   it is, saved or not, through osklet on standard input.
;; - `osklet-files-mode', a compilation mode for the output of
;;   osklet-files, and the commands `osklet' (the current file) and
;;   `osklet-project' (every .e file of the project that osklet-files'
;;   walk takes: not what git ignores or .oskletignore names).
;; - For eglot, osklet-lsp is the server of Eiffel buffers: M-x eglot in
;;   one gives the language server's diagnostics instead of the Flymake
;;   backend above (eglot puts its own backend in its place), and
;;   `eglot-format-buffer' and `eglot-code-actions' fix the layout, at a
;;   tab width of `osklet-tab-width'.
;; - `osklet-format-buffer' fixes the layout, under eglot or, without
;;   it, through `osklet-files --fix -'; `osklet-format-on-save-mode'
;;   does before each save.

;;; Code:

(require 'compile)
(require 'flymake)
(require 'project)

(defgroup osklet nil
  "Layout checks of Eiffel classes with osklet."
  :group 'tools)

(defcustom osklet-program "osklet"
  "The osklet program, which checks a text on standard input."
  :type 'string)

(defcustom osklet-files-program "osklet-files"
  "The osklet-files program, which checks files and folders."
  :type 'string)

(defcustom osklet-lsp-program "osklet-lsp"
  "The osklet-lsp program, the language server that eglot starts."
  :type 'string)

(defcustom osklet-tab-width 4
  "The tab width of the layout fix, from 1 to 16.
osklet-lsp's formatting and code actions put a tab at each multiple of
it, whatever `tab-width' is; eglot hands it to the server as it starts
it."
  :type 'integer)

;;;; Byte columns

(defun osklet--line-starts (bytes)
  "A vector of the offsets at which the lines of unibyte BYTES start."
  (let ((starts (list 0))
        (from 0))
    (while (setq from (string-search "\n" bytes from))
      (setq from (1+ from))
      (push from starts))
    (vconcat (nreverse starts))))

(defun osklet--char-offset (bytes starts line column coding)
  "Characters before byte COLUMN (from 1) of LINE (from 1) in BYTES.
STARTS are the line starts of BYTES, CODING its coding system.  Nil when
BYTES has no such line."
  (when (<= 1 line (length starts))
    (let* ((start (aref starts (1- line)))
           (end (min (+ start (max 0 (1- column))) (length bytes))))
      (length (decode-coding-string (substring bytes start end) coding t)))))

(defun osklet--text-coding (coding)
  "CODING as a coding system that encodes: undecided parts become UTF-8
and an undecided line end becomes LF."
  (let ((coding (or coding 'utf-8-unix)))
    (when (eq (coding-system-type coding) 'undecided)
      (setq coding (coding-system-change-text-conversion coding 'utf-8)))
    (when (vectorp (coding-system-eol-type coding))
      (setq coding (coding-system-change-eol-conversion coding 'unix)))
    coding))

(defconst osklet--diagnostic-regexp
  "^\\(.+\\):\\([0-9]+\\):\\([0-9]+\\):\\(.*\\)$"
  "A line of osklet-files: name, line, byte column and message.
osklet's own lines have the name \"-\".")

;;;; Flymake

(defvar-local osklet--flymake-process nil
  "The osklet process of the buffer's latest check.")

(defun osklet--flymake-diagnostics (source bytes coding output)
  "Flymake diagnostics for SOURCE from osklet's OUTPUT.
BYTES is the text that osklet checked, encoded with CODING."
  (let ((starts (osklet--line-starts bytes))
        (diagnostics nil)
        (at-line 1))
    (with-current-buffer source
      (save-excursion
        (save-restriction
          (widen)
          (goto-char (point-min))
          ;; osklet reports in line order, so each line is one step on.
          (dolist (report (split-string output "\n" t))
            (when (string-match osklet--diagnostic-regexp report)
              (let* ((line (string-to-number (match-string 2 report)))
                     (column (string-to-number (match-string 3 report)))
                     (message (match-string 4 report))
                     (offset (osklet--char-offset bytes starts line column
                                                  coding)))
                (when (and offset
                           (zerop (forward-line (- line at-line))))
                  (setq at-line line)
                  ;; Clamped to the line, which may have changed since.
                  (let* ((end-of-line (line-end-position))
                         (beg (max (line-beginning-position)
                                   (min (+ (point) offset)
                                        (1- end-of-line))))
                         (end (min (1+ beg) end-of-line)))
                    (push (flymake-make-diagnostic source beg end :warning
                                                   message)
                          diagnostics)))))))))
    (nreverse diagnostics)))

(defun osklet-flymake (report-fn &rest _args)
  "A Flymake backend: check the buffer's text through osklet.
For `flymake-diagnostic-functions'.  The text goes to osklet on standard
input as it would be saved, so each report lands on the character that
osklet's byte column means."
  (unless (executable-find osklet-program)
    (error "Cannot find the program %s" osklet-program))
  (when (process-live-p osklet--flymake-process)
    (kill-process osklet--flymake-process))
  (let* ((source (current-buffer))
         (coding (osklet--text-coding buffer-file-coding-system))
         (bytes (save-restriction
                  (widen)
                  (encode-coding-string
                   (buffer-substring-no-properties (point-min) (point-max))
                   coding t)))
         (process
          (make-process
           :name "osklet-flymake"
           :noquery t
           :connection-type 'pipe
           :coding 'binary
           :buffer (generate-new-buffer " *osklet-flymake*")
           :command (list osklet-program)
           :sentinel
           (lambda (process _event)
             (when (memq (process-status process) '(exit signal))
               (unwind-protect
                   ;; A check that a newer one has replaced reports
                   ;; nothing: Flymake takes only the latest report.
                   (if (not (and (buffer-live-p source)
                                 (eq process (buffer-local-value
                                              'osklet--flymake-process
                                              source))))
                       (flymake-log :warning "Canceling obsolete check %s"
                                    process)
                     (let ((output (with-current-buffer
                                       (process-buffer process)
                                     (buffer-string)))
                           (status (process-exit-status process)))
                       (if (and (eq (process-status process) 'exit)
                                (zerop status))
                           (funcall report-fn
                                    (osklet--flymake-diagnostics
                                     source bytes coding output))
                         (funcall report-fn :panic
                                  :explanation
                                  (format "%s ended with status %d: %s"
                                          osklet-program status
                                          (string-trim output))))))
                 (kill-buffer (process-buffer process))))))))
    (setq osklet--flymake-process process)
    (process-send-string process bytes)
    (process-send-eof process)))

;;;###autoload
(defun osklet-flymake-setup ()
  "Check the current buffer with `osklet-flymake' as it is edited."
  (add-hook 'flymake-diagnostic-functions #'osklet-flymake nil t)
  ;; Flymake's legacy backend, on by default, knows no .e file: it would
  ;; only be disabled, with a warning in every buffer. The global
  ;; backends go on without it.
  (setq-local flymake-diagnostic-functions
              (remq 'flymake-proc-legacy-flymake
                    (append (remq t flymake-diagnostic-functions)
                            (and (memq t flymake-diagnostic-functions)
                                 (default-value
                                  'flymake-diagnostic-functions)))))
  (flymake-mode 1))

;;;; Compilation mode for osklet-files

(defvar-local osklet--files nil
  "The files that the output in this buffer names, read as bytes:
a hash table from the expanded name to (BYTES STARTS . CODING).")

(defun osklet--file-bytes (file)
  "(BYTES STARTS . CODING) of FILE as it is on disk, or nil.
CODING is the one Emacs visits FILE with: after a UTF-8 byte-order mark,
`utf-8-with-signature', which drops the mark that osklet-files counts in
the columns of line 1."
  (unless osklet--files
    (setq osklet--files (make-hash-table :test #'equal)))
  (or (gethash file osklet--files)
      (puthash file
               (and (file-readable-p file)
                    (with-temp-buffer
                      (set-buffer-multibyte nil)
                      (insert-file-contents-literally file)
                      (let ((bytes (buffer-string)))
                        (goto-char (point-min))
                        (cons bytes
                              (cons (osklet--line-starts bytes)
                                    (osklet--text-coding
                                     ;; Its searches would change the
                                     ;; match that compilation mode
                                     ;; reads on from.
                                     (or (save-match-data
                                           (set-auto-coding file
                                                            (buffer-size)))
                                         (car (detect-coding-string
                                               bytes)))))))))
               osklet--files)))

(defun osklet--compilation-column ()
  "The character column, from 1, of the report just matched.
osklet-files names a byte column; the file on disk tells which character
that is."
  (let* ((file (expand-file-name (match-string-no-properties 1)))
         (line (string-to-number (match-string-no-properties 2)))
         (column (string-to-number (match-string-no-properties 3)))
         (contents (osklet--file-bytes file))
         (offset (and contents
                      (osklet--char-offset (car contents) (cadr contents)
                                           line column (cddr contents)))))
    (if offset (1+ offset) column)))

(defvar osklet-files-error-regexp-alist
  `((,osklet--diagnostic-regexp 1 2 osklet--compilation-column 1))
  "How `osklet-files-mode' reads the lines of osklet-files.")

(define-compilation-mode osklet-files-mode "Osklet"
  "The reports of osklet-files, each one a link to its character."
  (setq-local compilation-error-screen-columns nil)
  (setq-local compilation-first-column 1)
  (setq osklet--files nil))

(defun osklet--start (arguments directory)
  "Run osklet-files with ARGUMENTS in DIRECTORY, in `osklet-files-mode'.
The buffer reads the plain lines: the terminal it runs on gets no colours."
  (let ((default-directory directory))
    (compilation-start
     (mapconcat #'shell-quote-argument
                (cons osklet-files-program (cons "--color=never" arguments))
                " ")
     #'osklet-files-mode)))

;;;###autoload
(defun osklet ()
  "Check the layout of the current buffer's file with osklet-files.
The file is checked as saved; a modified buffer is offered for saving
first."
  (interactive)
  (unless buffer-file-name
    (user-error "osklet: buffer %s visits no file; save it to a file, \
or check its text with `osklet-flymake'" (buffer-name)))
  (when (and (buffer-modified-p)
             (y-or-n-p (format "Save %s first? " (buffer-name))))
    (save-buffer))
  (osklet--start (list "--" (file-name-nondirectory buffer-file-name))
                 (file-name-directory buffer-file-name)))

;;;###autoload
(defun osklet-project ()
  "Check the layout of every .e file of the current project.
Without a project, of the current folder and the folders below it.  The
files are those osklet-files' walk takes: what git ignores and what
.oskletignore files name are left out."
  (interactive)
  (let ((project (project-current)))
    (osklet--start nil (if project (project-root project)
                         default-directory))))

;;;; A mode for .e files

(defvar osklet-eiffel-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; "--" begins a comment, which the line's end ends.
    (modify-syntax-entry ?- ". 12" table)
    (modify-syntax-entry ?\n ">" table)
    ;; In a manifest string, % escapes the next character.
    (modify-syntax-entry ?% "\\" table)
    (modify-syntax-entry ?_ "_" table)
    table)
  "Syntax table of `osklet-eiffel-mode'.")

(define-derived-mode osklet-eiffel-mode prog-mode "Eiffel"
  "A minimal major mode for Eiffel classes, for an Emacs without one.
Comments start at \"--\" and end with their line; the Flymake check
of `osklet-flymake' is on."
  :syntax-table osklet-eiffel-mode-syntax-table
  (setq-local comment-start "-- ")
  (setq-local comment-start-skip "--+[ \t]*")
  (setq-local comment-end ""))

(defun osklet-eiffel-mode-or-installed ()
  "Turn on the Eiffel mode installed, else `osklet-eiffel-mode'.
One installed later, once loadable as `eiffel-mode', is used from then on."
  (if (fboundp 'eiffel-mode)
      (funcall 'eiffel-mode)
    (osklet-eiffel-mode)))

(add-to-list 'auto-mode-alist '("\\.e\\'" . osklet-eiffel-mode-or-installed))
(add-hook 'osklet-eiffel-mode-hook #'osklet-flymake-setup)
(add-hook 'eiffel-mode-hook #'osklet-flymake-setup)

;;;; Fixing the layout

(declare-function eglot-managed-p "eglot")
(declare-function eglot-format-buffer "eglot")

;;;###autoload
(defun osklet-format-buffer ()
  "Fix the layout of the current buffer, as `osklet-files --fix' fixes
its file.  Where eglot manages the buffer, osklet-lsp fixes it, as
`eglot-format-buffer' does; elsewhere the text as it would be saved goes
through `osklet-files --fix -'.  The tab width is `osklet-tab-width'."
  (interactive)
  (if (and (fboundp 'eglot-managed-p) (eglot-managed-p))
      (eglot-format-buffer)
    (osklet--fix-through-filter)))

(defun osklet--fix-through-filter ()
  "Put the buffer's text through `osklet-files --fix -', as saved."
  (let* ((coding (osklet--text-coding buffer-file-coding-system))
         (bytes (save-restriction
                  (widen)
                  (encode-coding-string
                   (buffer-substring-no-properties (point-min) (point-max))
                   coding t)))
         (errors (make-temp-file "osklet-fix"))
         (fixed
          (unwind-protect
              (with-temp-buffer
                (set-buffer-multibyte nil)
                (insert bytes)
                (let* ((coding-system-for-read 'binary)
                       (coding-system-for-write 'binary)
                       (status (call-process-region
                                (point-min) (point-max) osklet-files-program
                                t (list t errors) nil
                                (format "--tab-width=%d" osklet-tab-width)
                                "--fix" "-")))
                  (unless (eql status 0)
                    (error "%s --fix - ended with status %s: %s"
                           osklet-files-program status
                           (with-temp-buffer
                             (insert-file-contents errors)
                             (string-trim (buffer-string)))))
                  (buffer-string)))
            (delete-file errors))))
    (unless (equal fixed bytes)
      (let ((source (current-buffer))
            (text (decode-coding-string fixed coding t)))
        (with-temp-buffer
          (insert text)
          (let ((new (current-buffer)))
            (with-current-buffer source
              (save-restriction
                (widen)
                ;; Only what differs changes: point and marks stay.
                (replace-buffer-contents new)))))))))

;;;###autoload
(define-minor-mode osklet-format-on-save-mode
  "Fix the layout of the buffer before each save, by
`osklet-format-buffer'."
  :lighter nil
  (if osklet-format-on-save-mode
      (add-hook 'before-save-hook #'osklet-format-buffer nil t)
    (remove-hook 'before-save-hook #'osklet-format-buffer t)))

;;;; eglot

(defun osklet--lsp-contact (&optional _interactive)
  "How eglot starts osklet-lsp: `osklet-lsp-program' and
`osklet-tab-width' as they are now."
  (list osklet-lsp-program "--stdio"
        :initializationOptions (list :tabWidth osklet-tab-width)))

(defvar eglot-server-programs)
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               '(((osklet-eiffel-mode :language-id "eiffel")
                  (eiffel-mode :language-id "eiffel"))
                 . osklet--lsp-contact)))

(provide 'osklet)
;;; osklet.el ends here
