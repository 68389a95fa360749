// Types of the emfsrc package.

export interface ConvertOptions {
  /** Only the base catalogue of objects (a clip is its bounding box). Default false. */
  baseObjects?: boolean;
  /** Draw a file's EMF+ records; false draws its GDI records instead. Default true. */
  emfplus?: boolean;
  /**
   * Give the document as its UTF-8 bytes (`svg` a Uint8Array), never made into a string: for a
   * file, a Blob or a transfer to another thread, without a copy. Default false.
   */
  bytes?: boolean;
}

export interface Page {
  /** The picture's frame in reference-device units: left, top, right, bottom. */
  frame: [number, number, number, number];
  widthMm: number;
  heightMm: number;
}

export interface Conversion<Document = string> {
  /** The SVG 1.1 document: a string, or with `bytes: true` its UTF-8 bytes. */
  svg: Document;
  page: Page;
  /** Records read but not drawn, by record name ("EMR_ALPHABLEND", "EmfPlusDrawImage", ...). */
  notDrawn: Record<string, number>;
  /** Records that could not be read, by record name. */
  failed: Record<string, number>;
  /** The data ended before the end-of-file record. */
  endedEarly: boolean;
  /** What is missing from the picture, or "". */
  message: string;
}

/** Converts an EMF file's bytes to SVG; rejects with the converter's message if they are not EMF. */
export function convert(
  bytes: Uint8Array | ArrayBuffer,
  options: ConvertOptions & { bytes: true },
): Promise<Conversion<Uint8Array>>;
export function convert(bytes: Uint8Array | ArrayBuffer, options?: ConvertOptions): Promise<Conversion>;

/** The converter's version, "MAJOR.MINOR.PATCH". */
export function version(): Promise<string>;

declare const emfsrc: { convert: typeof convert; version: typeof version };
export default emfsrc;
