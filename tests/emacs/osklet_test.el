;;; osklet_test.el --- osklet.el in a real Emacs  -*- lexical-binding: t -*-

;; Run in batch mode with osklet (and for the tests named osklet-files-*,
;; osklet-files) on PATH and OSKLET_TEST_FIXTURE naming a text with faults
;; after tabs and UTF-8 text, one of its lines ending in CR LF:
;;   emacs -batch -Q -L emacs -l tests/emacs/osklet_test.el \
;;     --eval '(ert-run-tests-batch-and-exit "^osklet-stdin-")'

(require 'cl-lib)
(require 'ert)
(require 'osklet)

(defconst osklet-test-fixture (getenv "OSKLET_TEST_FIXTURE"))

(defconst osklet-test-tab "tab(s) not at the beginning of line")

(defconst osklet-test-expected
  `((4 30 ?\t ,osklet-test-tab)
    (5 25 ?\s "double spaces")
    (6 14 ?\t ,osklet-test-tab)
    (7 8 ?\t ,osklet-test-tab)
    (8 12 ?\t ,osklet-test-tab)
    (8 16 ?\s "double spaces"))
  "The fixture's faults as (LINE COLUMN CHARACTER MESSAGE), COLUMN in
characters from 1, counted by hand: osklet's byte columns less the
extra bytes of the UTF-8 letters before them.")

(defconst osklet-test-marked
  (concat "\357\273\277" "\303\251\tx  y\n" "z  w\n")
  "A text that begins with a UTF-8 byte-order mark, with faults in its
first line after a two-byte letter.")

(defconst osklet-test-marked-expected
  `((1 2 ?\t ,osklet-test-tab)
    (1 5 ?\s "double spaces")
    (2 3 ?\s "double spaces"))
  "Its faults as `osklet-test-expected' gives them: Emacs drops the
mark as it visits the file, and osklet's byte columns count it.")

(defun osklet-test--shift (expected lines)
  "EXPECTED with every line number LINES further on."
  (mapcar (lambda (fault) (cons (+ lines (car fault)) (cdr fault))) expected))

(defvar osklet-test--folder nil "The scratch folder of the test running.")

(defmacro osklet-test--in-scratch (&rest body)
  "Run BODY in a new scratch folder, then remove it and its buffers."
  (declare (indent 0))
  `(let* ((osklet-test--folder (file-name-as-directory
                                (make-temp-file "osklet-test" t)))
          (default-directory osklet-test--folder))
     (unwind-protect (progn ,@body)
       (dolist (buffer (buffer-list))
         (let ((file (buffer-file-name buffer)))
           (when (and file (string-prefix-p osklet-test--folder file))
             (with-current-buffer buffer (set-buffer-modified-p nil))
             (kill-buffer buffer))))
       (delete-directory osklet-test--folder t))))

(defun osklet-test--copy (name &optional crlf)
  "Copy the fixture to NAME in the scratch folder, with CR LF line ends
throughout when CRLF.  Return the copy's full name."
  (let ((file (expand-file-name name osklet-test--folder)))
    (make-directory (file-name-directory file) t)
    (with-temp-buffer
      (set-buffer-multibyte nil)
      (insert-file-contents-literally osklet-test-fixture)
      (when crlf
        (goto-char (point-min))
        (while (search-forward "\n" nil t)
          (unless (eq (char-before (1- (point))) ?\r)
            (replace-match "\r\n" t t))))
      (let ((coding-system-for-write 'no-conversion))
        (write-region nil nil file nil 'quiet)))
    file))

(defun osklet-test--write-bytes (name bytes)
  "Write the unibyte string BYTES to NAME in the scratch folder as they
are; return its full name."
  (let ((file (expand-file-name name osklet-test--folder))
        (coding-system-for-write 'no-conversion))
    (write-region bytes nil file nil 'quiet)
    file))

(defun osklet-test--place (position)
  "(LINE COLUMN CHARACTER) of POSITION, COLUMN in characters from 1."
  (save-excursion
    (goto-char position)
    (list (line-number-at-pos) (1+ (- position (line-beginning-position)))
          (char-after position))))

(defun osklet-test--wait (done what)
  "Wait for processes until DONE returns non-nil; fail after a minute."
  (let ((deadline (+ (float-time) 60)))
    (while (not (funcall done))
      (when (> (float-time) deadline)
        (ert-fail (format "no %s after 60 seconds" what)))
      (accept-process-output nil 0.1))))

;;;; Flymake: the buffer's text through osklet

(defun osklet-test--flymake-on (buffer)
  "Turn Flymake on in BUFFER with `osklet-flymake' alone, started only
by the test."
  (with-current-buffer buffer
    (setq-local flymake-diagnostic-functions '(osklet-flymake))
    (setq-local flymake-no-changes-timeout nil)
    (setq-local flymake-start-on-flymake-mode nil)
    (flymake-mode 1)))

(defun osklet-test--flymake-reports (buffer)
  "Wait for the report of BUFFER's check; return its diagnostics as
\(LINE COLUMN CHARACTER MESSAGE) in buffer order, each one character
long."
  (with-current-buffer buffer
    (osklet-test--wait
     (lambda () (memq 'osklet-flymake (flymake-reporting-backends)))
     "report from osklet-flymake")
    (save-restriction
      (widen)
      (mapcar (lambda (diagnostic)
                (let ((beg (flymake-diagnostic-beg diagnostic)))
                  (should (= (flymake-diagnostic-end diagnostic) (1+ beg)))
                  (append (osklet-test--place beg)
                          (list (flymake-diagnostic-text diagnostic)))))
              (sort (flymake-diagnostics)
                    (lambda (a b) (< (flymake-diagnostic-beg a)
                                     (flymake-diagnostic-beg b))))))))

(ert-deftest osklet-stdin-flymake-lands-on-characters ()
  "Each report is on the character osklet means, with LF, mixed and
CR LF line ends."
  (osklet-test--in-scratch
    (dolist (crlf '(nil t))
      (let ((buffer (find-file-noselect
                     (osklet-test--copy (if crlf "crlf.e" "mixed.e") crlf))))
        (with-current-buffer buffer
          (should (eq (coding-system-eol-type buffer-file-coding-system)
                      (if crlf 1 0))))
        (osklet-test--flymake-on buffer)
        (with-current-buffer buffer (flymake-start))
        (should (equal (osklet-test--flymake-reports buffer)
                       osklet-test-expected))))))

(ert-deftest osklet-stdin-flymake-after-a-byte-order-mark ()
  "In a file that begins with a byte-order mark, which its buffer does
not hold, the reports of line 1 are on the characters they mean."
  (osklet-test--in-scratch
    (let ((buffer (find-file-noselect
                   (osklet-test--write-bytes "marked.e" osklet-test-marked))))
      (with-current-buffer buffer
        (should (eq (char-after (point-min)) ?\u00e9)))
      (osklet-test--flymake-on buffer)
      (with-current-buffer buffer (flymake-start))
      (should (equal (osklet-test--flymake-reports buffer)
                     osklet-test-marked-expected)))))

(ert-deftest osklet-stdin-flymake-checks-unsaved-text ()
  "The text checked is the buffer's, not the file's; narrowing hides
nothing."
  (osklet-test--in-scratch
    (let ((buffer (find-file-noselect (osklet-test--copy "edited.e"))))
      (osklet-test--flymake-on buffer)
      (with-current-buffer buffer
        (goto-char (point-min))
        (insert "-- ëa\tb\n")
        (narrow-to-region (point) (point))
        (flymake-start))
      (should (equal (osklet-test--flymake-reports buffer)
                     (cons `(1 6 ?\t ,osklet-test-tab)
                           (osklet-test--shift osklet-test-expected 1)))))))

(ert-deftest osklet-stdin-flymake-checks-a-buffer-without-file ()
  "A buffer that visits no file is checked as UTF-8."
  (with-temp-buffer
    (insert "x := \"ü\"  -- ü\tend\n")
    (osklet-test--flymake-on (current-buffer))
    (flymake-start)
    (should (equal (osklet-test--flymake-reports (current-buffer))
                   `((1 10 ?\s "double spaces")
                     (1 15 ?\t ,osklet-test-tab))))))

(ert-deftest osklet-stdin-flymake-drops-a-stale-check ()
  "A check that a newer one replaces before it reports is dropped: its
process ends, Flymake gets no obsolete report, and the diagnostics are
those of the newer text."
  (osklet-test--in-scratch
    (let ((buffer (find-file-noselect (osklet-test--copy "stale.e")))
          first)
      (osklet-test--flymake-on buffer)
      (when (get-buffer "*Flymake log*")
        (with-current-buffer "*Flymake log*"
          (let ((inhibit-read-only t)) (erase-buffer))))
      (with-current-buffer buffer
        ;; No process output is read between the two starts, so the
        ;; first check cannot have reported when the second begins.
        (flymake-start)
        (setq first osklet--flymake-process)
        (should (processp first))
        (goto-char (point-min))
        (insert "a  b\n")
        (flymake-start)
        (should-not (eq first osklet--flymake-process)))
      (should (equal (osklet-test--flymake-reports buffer)
                     (cons '(1 3 ?\s "double spaces")
                           (osklet-test--shift osklet-test-expected 1))))
      (osklet-test--wait (lambda () (not (process-live-p first)))
                         "end of the stale check")
      ;; Its sentinel runs when its end is read.
      (accept-process-output nil 0.1)
      (let ((log (if (get-buffer "*Flymake log*")
                     (with-current-buffer "*Flymake log*" (buffer-string))
                   "")))
        (should-not (string-match-p "Obsolete report\\|Unexpected report"
                                    log))))))

(ert-deftest osklet-stdin-command-needs-a-file ()
  "M-x osklet in a buffer without a file says so, without a Lisp error."
  (with-temp-buffer
    (let ((err (should-error (osklet) :type 'user-error)))
      (should (string-match-p
               (concat "\\`osklet: buffer " (regexp-quote (buffer-name))
                       " visits no file")
               (cadr err))))))

;;;; The mode of .e files: (require 'osklet) is the whole set-up

(defun osklet-test--flymake-alone (buffer)
  "Check that in BUFFER, after a check, `osklet-flymake' was the one
backend run: the legacy backend that Flymake runs by default, which
knows no .e file, was not tried, disabled, nor told in *Messages*."
  (with-current-buffer buffer
    (let ((backends nil))
      (run-hook-wrapped 'flymake-diagnostic-functions
                        (lambda (backend) (push backend backends) nil))
      (should (equal backends '(osklet-flymake))))
    (should (equal (flymake-running-backends) '(osklet-flymake)))
    (should-not (flymake-disabled-backends)))
  (with-current-buffer (messages-buffer)
    (should-not (string-match-p "Disabling backend" (buffer-string)))))

(ert-deftest osklet-mode-of-its-own-where-no-eiffel-mode-is ()
  "Without an Eiffel mode, a .e file opens in `osklet-eiffel-mode', where
comments start at \"--\" and the Flymake check is on, on the right
characters."
  (should-not (fboundp 'eiffel-mode))
  (osklet-test--in-scratch
    (let ((buffer (find-file-noselect (osklet-test--copy "own.e"))))
      (with-current-buffer buffer
        (should (eq major-mode 'osklet-eiffel-mode))
        (should flymake-mode)
        (should (memq 'osklet-flymake flymake-diagnostic-functions))
        (goto-char (point-min))
        (search-forward "Layout")
        (should (nth 4 (syntax-ppss)))
        (forward-line 3)
        (search-forward "label")
        (should-not (nth 4 (syntax-ppss)))
        (search-forward "-- a tab")
        (should (nth 4 (syntax-ppss)))
        (should (equal comment-start "-- "))
        (flymake-start))
      (should (equal (osklet-test--flymake-reports buffer)
                     osklet-test-expected))
      (osklet-test--flymake-alone buffer))))

(ert-deftest osklet-mode-gives-way-to-an-eiffel-mode ()
  "Where an Eiffel mode is installed, a .e file opens in it, with the
Flymake check on."
  ;; A stand-in for an Eiffel mode that a package would define.
  (define-derived-mode eiffel-mode prog-mode "Eiffel")
  (unwind-protect
      (osklet-test--in-scratch
        (let ((buffer (find-file-noselect (osklet-test--copy "their.e"))))
          (with-current-buffer buffer
            (should (eq major-mode 'eiffel-mode))
            (should flymake-mode)
            (should (memq 'osklet-flymake flymake-diagnostic-functions))
            (flymake-start))
          (should (equal (osklet-test--flymake-reports buffer)
                         osklet-test-expected))
          (osklet-test--flymake-alone buffer)))
    (fmakunbound 'eiffel-mode)))

;;;; eglot with osklet-lsp

(defun osklet-test--eglot-text (message)
  "What Flymake shows for osklet-lsp's diagnostic with MESSAGE."
  (format "osklet [%s]: %s"
          (if (equal message osklet-test-tab) "misplaced-tab" "double-space")
          message))

(defun osklet-test--eglot-diagnostics (count)
  "Wait for COUNT diagnostics from osklet-lsp in the current buffer, then
return them in order as (LINE COLUMN CHARACTER WIDTH TEXT)."
  (osklet-test--eglot-wait count)
  (mapcar (lambda (d)
            (let ((beg (flymake-diagnostic-beg d)))
              (append (osklet-test--place beg)
                      (list (- (flymake-diagnostic-end d) beg)
                            (flymake-diagnostic-text d)))))
          (sort (flymake-diagnostics)
                (lambda (a b) (< (flymake-diagnostic-beg a)
                                 (flymake-diagnostic-beg b))))))

(ert-deftest osklet-eglot-diagnostics-land-on-characters ()
  "M-x eglot in a .e buffer starts osklet-lsp, whose diagnostics Flymake
shows on the character osklet means, with LF, mixed and CR LF line ends,
before and after an edit."
  (require 'eglot)
  (osklet-test--in-scratch
    (dolist (crlf '(nil t))
      (let* ((buffer (find-file-noselect
                      (osklet-test--copy (if crlf "crlf.e" "mixed.e") crlf)))
             (expected osklet-test-expected)
             (widths '(1 1 2 1 1 1)))
        (with-current-buffer buffer
          (should (eq major-mode 'osklet-eiffel-mode))
          (apply #'eglot (eglot--guess-contact))
          (should (eglot-current-server))
          ;; eglot's own backend takes the place of every other.
          (should (equal flymake-diagnostic-functions
                         '(eglot-flymake-backend)))
          (dolist (edit '(nil t))
            (when edit
              ;; A new first line with a fault after a two-byte letter.
              (goto-char (point-min))
              (insert "-- ëa\tb\n")
              ;; eglot sends it from an idle timer, which batch mode
              ;; never runs.
              (eglot--signal-textDocument/didChange)
              (setq expected (cons `(1 6 ?\t ,osklet-test-tab)
                                   (osklet-test--shift expected 1))
                    widths (cons 1 widths)))
            (should (equal
                     (osklet-test--eglot-diagnostics (length expected))
                     (cl-mapcar
                      (lambda (fault width)
                        (append (butlast fault)
                                (list width (osklet-test--eglot-text
                                             (nth 3 fault)))))
                      expected widths))))
          (set-buffer-modified-p nil)
          (let ((server (eglot-current-server)))
            (eglot-shutdown server)
            (should-not (jsonrpc-running-p server))))))))

(ert-deftest osklet-eglot-counts-a-cr-as-a-character ()
  "A CR that Emacs shows as ^M (one inside a line, and those of a file
whose line ends are mixed) is a character of its line to osklet-lsp as
to Emacs: the diagnostics after one stay on their line and character,
also after typing right after it."
  (require 'eglot)
  (osklet-test--in-scratch
    (dolist (case
             `(("stray.e" "class STRAY\n\tx\r := 1\t-- a\n\ty\r := 2  -- b\nend\n"
                ((2 9 ?\t ,osklet-test-tab) (3 10 ?\s "double spaces"))
                3 "\t"
                ((2 9 ?\t ,osklet-test-tab) (3 4 ?\t ,osklet-test-tab)
                 (3 11 ?\s "double spaces")))
               ("ends.e" ,(concat "class ENDS\r\n\tx := 1\r\n\ty := 2\t-- b\n"
                                  "\tz\r := 3  -- c\nend\r\n")
                ((3 8 ?\t ,osklet-test-tab) (4 10 ?\s "double spaces"))
                2 "\t-- d"
                ((2 9 ?\t ,osklet-test-tab) (3 8 ?\t ,osklet-test-tab)
                 (4 10 ?\s "double spaces")))))
      (pcase-let ((`(,name ,text ,before ,line ,typed ,after) case))
        (let ((file (expand-file-name name osklet-test--folder)))
          (let ((coding-system-for-write 'no-conversion))
            (write-region text nil file nil 'quiet))
          (with-current-buffer (find-file-noselect file)
            ;; Read as Unix text: the CRs are in the buffer.
            (should (eq (coding-system-eol-type buffer-file-coding-system) 0))
            (apply #'eglot (eglot--guess-contact))
            (dolist (step `((nil ,before) (,typed ,after)))
              (when (car step)
                (goto-char (point-min))
                (forward-line (1- line))
                (search-forward "\r" (line-end-position))
                (insert (car step)))
              (should (equal (osklet-test--eglot-diagnostics
                              (length (cadr step)))
                             (mapcar (lambda (fault)
                                       (append (butlast fault)
                                               (list 1 (osklet-test--eglot-text
                                                        (nth 3 fault)))))
                                     (cadr step)))))
            (set-buffer-modified-p nil)
            (let ((server (eglot-current-server)))
              (eglot-shutdown server)
              (should-not (jsonrpc-running-p server)))))))))

(ert-deftest osklet-eglot-starts-the-program-named ()
  "eglot starts the server that `osklet-lsp-program' names when eglot
starts, here one at a path off PATH, and gets its diagnostics."
  (require 'eglot)
  (let* ((server (executable-find "osklet-lsp"))
         (folder (and server (file-name-directory server)))
         (off (lambda (dirs)
                (cl-remove-if (lambda (dir) (file-equal-p dir folder)) dirs)))
         (exec-path (funcall off exec-path))
         (process-environment
          (cons (concat "PATH=" (mapconcat #'identity
                                           (funcall off (parse-colon-path
                                                         (getenv "PATH")))
                                           path-separator))
                process-environment))
         (osklet-lsp-program server))
    (should server)
    (should-not (executable-find "osklet-lsp"))
    (osklet-test--in-scratch
      (with-current-buffer (find-file-noselect (osklet-test--copy "off.e"))
        (apply #'eglot (eglot--guess-contact))
        (let ((connection (eglot-current-server)))
          (should connection)
          (should (equal (process-command (jsonrpc--process connection))
                         (list server "--stdio")))
          (flymake-start)
          (osklet-test--wait
           (lambda ()
             (and (memq 'eglot-flymake-backend (flymake-reporting-backends))
                  (= (length (flymake-diagnostics))
                     (length osklet-test-expected))))
           "diagnostics from osklet-lsp off PATH")
          (eglot-shutdown connection)
          (should-not (jsonrpc-running-p connection)))))))

;;;; eglot fixes the layout through osklet-lsp

(defun osklet-test--fix (file width)
  "What `osklet-files --fix -' makes of FILE's bytes at tab WIDTH."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (let ((coding-system-for-read 'no-conversion)
          (coding-system-for-write 'no-conversion))
      (should (eq 0 (call-process "osklet-files" file '(t nil) nil
                                  (format "--tab-width=%d" width)
                                  "--fix" "-"))))
    (buffer-string)))

(defun osklet-test--bytes (file)
  "FILE's bytes."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally file)
    (buffer-string)))

(defun osklet-test--saved-bytes ()
  "The bytes that the current buffer's text is saved as."
  (let ((file (make-temp-file "osklet-saved")))
    (unwind-protect
        (progn (write-region nil nil file nil 'quiet)
               (osklet-test--bytes file))
      (delete-file file))))

(defmacro osklet-test--with-eglot (name crlf &rest body)
  "Visit a copy NAME of the fixture (CR LF throughout when CRLF) under
eglot, wait for its diagnostics, run BODY there with `fix' bound to the
fix of the copy's bytes, then shut the server down."
  (declare (indent 2))
  `(let* ((file (osklet-test--copy ,name ,crlf))
          (fix (osklet-test--fix file 4)))
     (should-not (equal fix (osklet-test--bytes file)))
     (with-current-buffer (find-file-noselect file)
       (apply #'eglot (eglot--guess-contact))
       (osklet-test--eglot-wait (length osklet-test-expected))
       (unwind-protect (progn ,@body)
         (set-buffer-modified-p nil)
         (eglot-shutdown (eglot-current-server))))))

(defun osklet-test--eglot-wait (count)
  "Tell osklet-lsp of the buffer's changes (eglot does from an idle timer,
which batch mode never runs); wait until Flymake has COUNT of its
diagnostics."
  (eglot--signal-textDocument/didChange)
  (flymake-start)
  (osklet-test--wait
   (lambda ()
     (and (memq 'eglot-flymake-backend (flymake-reporting-backends))
          (= (length (flymake-diagnostics)) count)))
   (format "%d diagnostics from osklet-lsp" count)))

(defun osklet-test--take-action (beg end only kind)
  "Take the code action that eglot offers first between BEG and END,
the preferred one, as a user who accepts the menu's default does; ONLY
is the kind asked for, or nil for all.  The action taken must be of
KIND."
  (cl-letf (((symbol-function 'completing-read)
             (lambda (_prompt table &optional _pred _req _init _hist def
                              &rest _)
               (should (equal (plist-get (cdr (assoc def table)) :kind)
                              kind))
               def))
            ;; A key, not a mouse click, asked: no menu pops up.
            (last-nonmenu-event ?\r))
    (eglot-code-actions beg end only t)))

(defun osklet-test--eglot-republished (before)
  "Tell osklet-lsp of the buffer's changes; wait until it publishes
diagnostics other than BEFORE, the list it published last."
  (eglot--signal-textDocument/didChange)
  (osklet-test--wait (lambda () (not (eq eglot--diagnostics before)))
                     "diagnostics published after the change")
  ;; Flymake shows them.
  (flymake-start))

(ert-deftest osklet-eglot-formats-to-the-fix ()
  "`eglot-format-buffer' gives the fix of the file's bytes at
`osklet-tab-width', whatever the buffer's own tab settings, with mixed
and CR LF line ends."
  (require 'eglot)
  (osklet-test--in-scratch
    (dolist (crlf '(nil t))
      (osklet-test--with-eglot (if crlf "crlf.e" "mixed.e") crlf
        (setq-local tab-width 8)
        (setq-local indent-tabs-mode nil)
        (eglot-format-buffer)
        (should (equal (osklet-test--saved-bytes) fix))))))

(ert-deftest osklet-eglot-preferred-quick-fixes-give-the-fix ()
  "The preferred code action on each fault in turn, then the fix of the
whole buffer, each give the fix of the file's bytes."
  (require 'eglot)
  (osklet-test--in-scratch
    (dolist (crlf '(nil t))
      (osklet-test--with-eglot (if crlf "crlf.e" "mixed.e") crlf
        ;; Flymake's marks of a run go with it: each step waits for the
        ;; server's diagnostics of the text fixed so far.
        (let ((left (length osklet-test-expected)))
          (while (> left 0)
            (let ((first (car (sort (flymake-diagnostics)
                                    (lambda (a b)
                                      (< (flymake-diagnostic-beg a)
                                         (flymake-diagnostic-beg b))))))
                  (before eglot--diagnostics))
              (osklet-test--take-action (flymake-diagnostic-beg first)
                                        (flymake-diagnostic-end first)
                                        nil "quickfix")
              (osklet-test--eglot-republished before))
            (should (< (length eglot--diagnostics) left))
            (setq left (length eglot--diagnostics))))
        (should (equal (osklet-test--saved-bytes) fix))
        (revert-buffer t t)
        (osklet-test--eglot-wait (length osklet-test-expected))
        (osklet-test--take-action (point-min) (point-max)
                                  "source.fixAll.osklet"
                                  "source.fixAll.osklet")
        (should (equal (osklet-test--saved-bytes) fix))))))

(defun osklet-test--fixes-on-save (eglot)
  "The set-up of doc/editors.md, `osklet-format-on-save-mode' from the
mode's hook, fixes a file as it is saved, at `osklet-tab-width': under
eglot when EGLOT, else through osklet-files --fix -."
  (osklet-test--in-scratch
    (let ((file (expand-file-name "width.e" osklet-test--folder))
          (osklet-tab-width 8)
          (osklet-eiffel-mode-hook (cons #'osklet-format-on-save-mode
                                         osklet-eiffel-mode-hook)))
      (with-temp-file file (insert "x\t--\ty\n        z\n\tw  v\n"))
      (let ((fix (osklet-test--fix file 8)))
        (should-not (equal fix (osklet-test--fix file 4)))
        (with-current-buffer (find-file-noselect file)
          (should osklet-format-on-save-mode)
          (when eglot
            (apply #'eglot (eglot--guess-contact))
            (osklet-test--eglot-wait 10))
          (unwind-protect
              (progn
                (goto-char (point-max))
                (insert "-- the end\n")
                (save-buffer)
                (should (equal (osklet-test--bytes file)
                               (concat fix "-- the end\n"))))
            (when eglot
              (eglot-shutdown (eglot-current-server)))))))))

(ert-deftest osklet-eglot-fixes-on-save-at-its-tab-width ()
  "Under eglot, `osklet-format-on-save-mode' fixes the file as saved."
  (require 'eglot)
  (osklet-test--fixes-on-save t))

;;;; Fixing without eglot: osklet-files --fix -

(ert-deftest osklet-files-format-buffer-fixes-the-text-as-saved ()
  "Without eglot, `osklet-format-buffer' puts the buffer's text, as it
would be saved, through osklet-files --fix -: the buffer is then the
fix of the file's bytes, with mixed and CR LF line ends, and point
stays on its text.  A filter that fails leaves the buffer as it was."
  (osklet-test--in-scratch
    (dolist (crlf '(nil t))
      (let* ((file (osklet-test--copy (if crlf "crlf.e" "mixed.e") crlf))
             (fix (osklet-test--fix file 4)))
        (should-not (equal fix (osklet-test--bytes file)))
        (with-current-buffer (find-file-noselect file)
          (let ((before (buffer-string)))
            (let ((osklet-files-program "false"))
              (should-error (osklet-format-buffer)))
            (should (equal (buffer-string) before)))
          (goto-char (point-max))
          (search-backward "end")
          (osklet-format-buffer)
          (should (looking-at "end\n\\'"))
          (should (equal (osklet-test--saved-bytes) fix)))))))

(ert-deftest osklet-files-fixes-on-save-at-its-tab-width ()
  "Without eglot, `osklet-format-on-save-mode' fixes the file as saved."
  (osklet-test--fixes-on-save nil))

;;;; Compilation mode: osklet-files on the files

(defun osklet-test--run (command)
  "Run COMMAND, which starts osklet-files in a compilation buffer; wait
for its end and return the buffer."
  (let* ((finished nil)
         (compilation-finish-functions
          (list (lambda (_buffer _how) (setq finished t))))
         (buffer (funcall command)))
    (osklet-test--wait (lambda () finished) "end of osklet-files")
    buffer))

(defun osklet-test--visit-all (compilation)
  "Visit every report of COMPILATION with `next-error'; return for each
\(FILE LINE COLUMN CHARACTER) where it landed, FILE relative to the
scratch folder."
  (let ((places nil)
        (next-error-last-buffer compilation))
    (with-current-buffer compilation (goto-char (point-min)))
    (condition-case nil
        (while t
          (next-error)
          ;; It shows the report's file in the selected window, at the
          ;; report's place.
          (with-current-buffer (window-buffer)
            (push (cons (file-relative-name buffer-file-name
                                            osklet-test--folder)
                        (osklet-test--place (point)))
                  places)))
      (user-error nil))
    (nreverse places)))

(defun osklet-test--landings (file)
  "Where the fixture's reports land in FILE: (FILE LINE COLUMN CHARACTER)."
  (mapcar (lambda (fault) (cons file (butlast fault)))
          osklet-test-expected))

(ert-deftest osklet-files-command-lands-on-characters ()
  "M-x osklet in a file with spaces and UTF-8 in its name: each report
of osklet-files is a link to the character it means."
  (osklet-test--in-scratch
    (let ((name "a café class.e"))
      (with-current-buffer (find-file-noselect (osklet-test--copy name))
        ;; On a terminal that shows colours, the lines come plain.
        (let* ((compilation-environment '("TERM=xterm-256color" "NO_COLOR="))
               (compilation (osklet-test--run #'osklet)))
          (with-current-buffer compilation
            (should (eq major-mode 'osklet-files-mode))
            (should-not (string-match-p "\e\\[" (buffer-string))))
          (should (equal (osklet-test--visit-all compilation)
                         (osklet-test--landings name))))))))

(ert-deftest osklet-files-command-after-a-byte-order-mark ()
  "M-x osklet in a file that begins with a byte-order mark: the links of
line 1 are to the characters they mean, though osklet-files counts the
mark's bytes and the buffer does not hold it."
  (osklet-test--in-scratch
    (let ((file (osklet-test--write-bytes "marked.e" osklet-test-marked)))
      (with-current-buffer (find-file-noselect file)
        (should (eq (char-after (point-min)) ?\u00e9))
        (should (equal (osklet-test--visit-all (osklet-test--run #'osklet))
                       (mapcar (lambda (fault)
                                 (cons "marked.e" (butlast fault)))
                               osklet-test-marked-expected)))))))

(ert-deftest osklet-files-project-lands-on-characters ()
  "M-x osklet-project in a subfolder checks every .e file of the project,
LF, mixed or CR LF line ends alike."
  (osklet-test--in-scratch
    (osklet-test--copy "sub folder/mixed.e")
    (osklet-test--copy "crlf.e" t)
    (osklet-test--copy "plain.txt")
    (let* ((root osklet-test--folder)
           ;; The scratch folder is the project, whatever holds it.
           (project-find-functions
            (list (lambda (_folder) (cons 'transient root))))
           (default-directory (expand-file-name "sub folder/" root))
           (places (osklet-test--visit-all
                    (osklet-test--run #'osklet-project))))
      (should (equal (sort places (lambda (a b) (string< (car a) (car b))))
                     (append (osklet-test--landings "crlf.e")
                             (osklet-test--landings
                              "sub folder/mixed.e")))))))

(ert-deftest osklet-files-folder-without-project ()
  "Without a project, M-x osklet-project checks the current folder."
  (osklet-test--in-scratch
    (osklet-test--copy "sub folder/mixed.e")
    (osklet-test--copy "crlf.e" t)
    (let* ((project-find-functions nil)
           (default-directory (expand-file-name "sub folder/"
                                                osklet-test--folder)))
      (should (equal (osklet-test--visit-all
                      (osklet-test--run #'osklet-project))
                     (osklet-test--landings "sub folder/mixed.e"))))))

;; Checked by the default of `project-find-functions': the work tree of a
;; real git repository, found as a user's is.
(ert-deftest osklet-files-project-skips-what-git-ignores ()
  "M-x osklet-project in a git work tree leaves out what its .gitignore
and .oskletignore name, by osklet-files' own walk."
  (osklet-test--in-scratch
    (let ((process-environment
           (append (list (concat "HOME=" osklet-test--folder)
                         (concat "XDG_CONFIG_HOME=" osklet-test--folder)
                         "GIT_CONFIG_NOSYSTEM=1")
                   process-environment)))
      (should (eq 0 (call-process "git" nil nil nil "init" "-q")))
      (osklet-test--copy "build/old.e")
      (osklet-test--copy "src/gen/table.e")
      (osklet-test--copy "src/kept.e")
      (write-region "build/\n" nil ".gitignore" nil 'quiet)
      (write-region "gen/\n" nil "src/.oskletignore" nil 'quiet)
      (let* ((default-directory (expand-file-name "src/" osklet-test--folder))
             (places (osklet-test--visit-all
                      (osklet-test--run #'osklet-project))))
        (should (equal (project-root (project-current))
                       osklet-test--folder))
        (should (equal places (osklet-test--landings "src/kept.e")))))))

;;; osklet_test.el ends here
