// Types of the emfsrc package.

export interface ConvertOptions {
  /** Only the base catalogue of objects (a clip is its bounding box). Default false. */
  baseObjects?: boolean;
  /** Draw a file's EMF+ records; false draws its GDI records instead. Default true. */
  emfplus?: boolean;
}

export interface Page {
  /** The picture's frame in reference-device units: left, top, right, bottom. */
  frame: [number, number, number, number];
  widthMm: number;
  heightMm: number;
}

export interface Conversion {
  /** The SVG 1.1 document. */
  svg: string;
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
export function convert(bytes: Uint8Array | ArrayBuffer, options?: ConvertOptions): Promise<Conversion>;

/** The converter's version, "MAJOR.MINOR.PATCH". */
export function version(): Promise<string>;

declare const emfsrc: { convert: typeof convert; version: typeof version };
export default emfsrc;
